#include "core/Logger.h"
#include "core/UserDefaults.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbelle"));
    QApplication::setApplicationVersion(QStringLiteral(QUORBELLE_VERSION));
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    Logger& logger = Logger::shared();
    logger.setVerbose(UserDefaults::shared().boolValue(QStringLiteral("VerboseLogging"), false));
    QLOG(logger, LogLevel::info, "applicationDidFinishLaunching(_:)", QStringLiteral("🚀 App starting up..."));

    return QApplication::exec();
}
