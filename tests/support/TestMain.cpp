#include "TestDisplayCheck.h"
#include "TestEnvironment.h"

#include "app/ProcessServices.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Before QApplication: it reads the XDG folders once.
    TestEnvironment::installForEveryTest();
    // Listing the tests (CTest's discovery) must work without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The web engine's sandbox refuses to run as root, which the test machines are.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The GL context the web engine shares with the toolkit, made at start: the first video or HTML
    // view of a test then does not wait for the GL driver to load, which the time bounds of the
    // video tests do not allow for on a busy machine. The application makes it with its first HTML
    // view (the end-to-end tests run that way).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The logger, the settings and the ports the library code reaches through `shared()`, made
    // as the tests first ask for them and gone before the application object.
    ProcessServices services;
    ::testing::InitGoogleTest(&argc, argv);
    TestDisplayCheck::installForEveryTest();
    return RUN_ALL_TESTS();
}
