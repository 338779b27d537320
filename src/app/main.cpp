#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbelle"));
    QApplication::setApplicationVersion(VersionManager::shared().currentVersion());
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    Logger& logger = Logger::shared();
    logger.setVerbose(UserDefaults::shared().boolValue(QStringLiteral("VerboseLogging"), false));
    QLOG(logger, LogLevel::info, "applicationDidFinishLaunching(_:)", QStringLiteral("🚀 App starting up..."));
    ConfigManager::shared();

    return QApplication::exec();
}
