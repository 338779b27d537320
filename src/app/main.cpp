#include "core/AppSettings.h"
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
    // A setting that was refused falls back to none: say so, or the app just seems not to reach it.
    for (const QString& warning : AppSettings::shared().warnings()) {
        QLOG(logger, LogLevel::warning, "applicationDidFinishLaunching(_:)", QStringLiteral("⚠️ ") + warning);
    }
    ConfigManager::shared();

    return QApplication::exec();
}
