#include "HtmlHost.h"
#include "PictureSchemeHandler.h"
#include "ui/HtmlHostProtocol.h"

#include <QApplication>
#include <QLocalSocket>
#include <QQuickWindow>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

// The web engine's own process for the application's HTML views: it lives while the application
// shows HTML and ends when the application lets it go, taking the engine's memory and helper
// processes with it. It talks only over the socket its parent handed it.
int main(int argc, char** argv)
{
    // Ends with the application, however that ends.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        return 1;
    }
    // The engine's helpers are not to inherit the channel.
    ::fcntl(HtmlHostProtocol::kChannelDescriptor, F_SETFD, FD_CLOEXEC);

    // A transcript in a popup draws as fast in software, and the engine then loads no graphics
    // driver into this process and keeps no textures: some 50 MB less while a view is shown.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PictureSchemeHandler::registerScheme();
    QApplication application(argc, argv);
    QLocalSocket channel;
    if (!channel.setSocketDescriptor(HtmlHostProtocol::kChannelDescriptor)) {
        std::fprintf(stderr, "quorbelle-html-host: no channel to the application: %s\n",
                     qPrintable(channel.errorString()));
        return 2;
    }
    QObject::connect(&channel, &QLocalSocket::disconnected, &application, &QCoreApplication::quit);
    HtmlHost host(&channel);
    return application.exec();
}
