#include "TestDisplayCheck.h"

#include "X11TestKeys.h"
#include "X11TestPointer.h"

#include <QStringList>
#include <QtGlobal>
#include <X11/Xlib.h>

namespace {

bool windowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const Atom screenOwner = XInternAtom(display, "WM_S0", False);
    const bool owned = XGetSelectionOwner(display, screenOwner) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace

void TestDisplayCheck::installForEveryTest()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty() || display != qgetenv("QUORBELLE_TEST_DISPLAY")) {
        return;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestDisplayCheck);
}

void TestDisplayCheck::OnTestEnd(const ::testing::TestInfo&)
{
    const QStringList leftDown = X11TestKeys().letGoOfAll();
    if (!leftDown.isEmpty()) {
        ADD_FAILURE() << "The test left keys down on the display: "
                      << leftDown.join(QStringLiteral(", ")).toStdString();
    }
    const QList<unsigned> buttonsDown = X11TestPointer().letGoOfAll();
    if (!buttonsDown.isEmpty()) {
        QStringList buttons;
        for (const unsigned button : buttonsDown) {
            buttons << QString::number(button);
        }
        ADD_FAILURE() << "The test left mouse buttons down on the display: "
                      << buttons.join(QStringLiteral(", ")).toStdString();
    }
    if (!windowManagerRuns()) {
        ADD_FAILURE() << "The window manager of the test display is gone";
    }
}
