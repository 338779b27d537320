#include "ProcessServices.h"

#include "core/AppSettings.h"
#include "core/Logger.h"
#include "core/QuorbellePaths.h"
#include "core/ResourceManager.h"
#include "core/UserDefaults.h"
#include "core/VersionManager.h"
#include "core/services/NetworkSession.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>

#ifndef QUORBELLE_VERSION
#define QUORBELLE_VERSION ""
#endif

ProcessServices::ProcessServices()
    : m_logger([] {
        QuorbellePaths::makePrivateFolder(QuorbellePaths::root());
        return std::make_unique<Logger>(QuorbellePaths::logs(), QDate::currentDate(), QLocale::system());
    })
    , m_defaults([] {
        return std::make_unique<UserDefaults>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                              QStringLiteral("/Quorbelle/Quorbelle.conf"));
    })
    , m_version([] { return std::make_unique<VersionManager>(QStringLiteral(QUORBELLE_VERSION)); })
    , m_settings([] { return std::make_unique<const AppSettings>(QProcessEnvironment::systemEnvironment()); })
    , m_network([] {
        std::unique_ptr<QNetworkAccessManager> manager = NetworkSession::make();
        // Whichever thread asks first, replies are handled on the main thread.
        if (QCoreApplication::instance() != nullptr) {
            manager->moveToThread(QCoreApplication::instance()->thread());
        }
        return manager;
    })
    , m_resources([] { return std::make_unique<ResourceManager>(AppSettings::shared().resourceDir(), Logger::shared()); })
{
}

ProcessServices::~ProcessServices()
{
    // Work still running on the shared pool (a stitch, a thumbnail) logs and reads the settings:
    // it ends before they do, not in the application object's destructor.
    QThreadPool::globalInstance()->waitForDone();
}
