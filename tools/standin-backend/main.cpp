// quorbelle-standin-backend [--port N] [--port-file PATH]
// Serves the backend API under http://127.0.0.1:<port>/api/v1 and the analytics capture path under
// http://127.0.0.1:<port>, printing one line per request. Without --port a free port is taken;
// --port-file receives the port once the server listens.
#include "FakeBackend.h"
#include "StandinBackend.h"
#include "app/ProcessServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The version the update feed announces.
    ProcessServices services;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A loopback stand-in of the Quorbelle backend."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port to listen on (default: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("A file that receives the port once listening."),
                                            QStringLiteral("PATH"));
    parser.addOption(portOption);
    parser.addOption(portFileOption);
    parser.process(app);

    bool validPort = false;
    const uint port = parser.value(portOption).toUInt(&validPort);
    if (!validPort || port > 65535) {
        std::fprintf(stderr, "standin-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }

    FakeBackend server;
    StandinBackend backend(server);
    QObject::connect(&server, &FakeBackend::requestReceived, [](const FakeBackend::Request& request) {
        std::printf("standin-backend: %s %s\n", request.method.constData(), request.target.constData());
        std::fflush(stdout);
    });
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "standin-backend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("standin-backend: serving %s\n", qPrintable(server.apiURL().toString()));
    std::fflush(stdout);

    if (parser.isSet(portFileOption)) {
        // Written whole or not at all: the reader polls for a non-empty file.
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(server.port())) < 0 || !file.commit()) {
            std::fprintf(stderr, "standin-backend: cannot write the port file\n");
            return 1;
        }
    }
    return QCoreApplication::exec();
}
