/*
 * Reads the deployment's settings from an environment once, in the constructor, and keeps them as
 * plain members. Each setting goes through value, which chooses between the variable and the
 * compiled default. The backend, analytics and update feed addresses also go through serviceUrl,
 * which accepts https, or http to a loopback host, and otherwise leaves the address empty and adds
 * a warning. Nothing is logged here: the caller collects the problems through warnings.
 */
#include "AppSettings.h"

#include "RootOwned.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {

// The default applies only when the variable is not set at all. A variable that is set but blank
// gives an empty text, which is how a deployment switches a setting off.
QString value(const QProcessEnvironment& environment, const QString& name, const QString& fallback)
{
    const QString key = QStringLiteral("QUORBELLE_") + name;
    return environment.contains(key) ? environment.value(key).trimmed() : fallback;
}

} // namespace

const AppSettings& AppSettings::shared()
{
    return RootOwned<const AppSettings>::shared();
}

AppSettings::AppSettings(const QProcessEnvironment& environment)
{
    m_backendBaseURL =
        serviceUrl(environment, QStringLiteral("BACKEND_URL"), QStringLiteral("https://api.quorbelle.app/api/v1"));
    // The API's paths are appended to the base: a trailing slash would double it.
    QString path = m_backendBaseURL.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    // An address that was turned down has an empty path, so the loop does nothing and the address
    // stays empty.
    m_backendBaseURL.setPath(path);

    m_analyticsURL =
        serviceUrl(environment, QStringLiteral("ANALYTICS_URL"), QStringLiteral("https://us.i.posthog.com"));
    // Without the variable the key is empty, and AnalyticsManager sends no events with an empty
    // project key.
    m_analyticsKey = value(environment, QStringLiteral("ANALYTICS_KEY"), QString());
    m_webappURL = QUrl(value(environment, QStringLiteral("WEBAPP_URL"), QStringLiteral("https://app.quorbelle.app")));
    m_productSiteURL =
        QUrl(value(environment, QStringLiteral("PRODUCT_SITE_URL"), QStringLiteral("https://quorbelle.app")));
    m_useCaseURL = QUrl(value(environment, QStringLiteral("USE_CASE_URL"),
                              QStringLiteral("https://docs.quorbelle.app/quorbelle-user-notes?pvs=4")));
    m_communityInviteURL =
        QUrl(value(environment, QStringLiteral("COMMUNITY_URL"), QStringLiteral("https://quorbelle.app/community")));
    m_userNotesURL = QUrl(
        value(environment, QStringLiteral("USER_NOTES_URL"), QStringLiteral("https://docs.quorbelle.app/user-notes")));
    m_onlineManualURL =
        QUrl(value(environment, QStringLiteral("MANUAL_URL"), QStringLiteral("https://docs.quorbelle.app/manual")));
    m_supportEmail = value(environment, QStringLiteral("SUPPORT_EMAIL"), QStringLiteral("support@quorbelle.app"));

    const QString allowList = value(environment, QStringLiteral("CLIPBOARD_ALLOW_LIST"), QString());
    // Entries may have spaces around them, and gaps and repeats vanish: "A1,,B2, A1" gives the two
    // entries "A1" and "B2".
    for (const QString& id : allowList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        m_clipboardDeviceAllowList.insert(id.trimmed());
    }

    m_spreadsheetURLPrefix = value(environment, QStringLiteral("SPREADSHEET_URL_PREFIX"),
                                   QStringLiteral("https://docs.google.com/spreadsheets/"));

    m_discordInviteURL =
        QUrl(value(environment, QStringLiteral("DISCORD_URL"), QStringLiteral("https://quorbelle.app/discord")));
    m_linkedInURL =
        QUrl(value(environment, QStringLiteral("LINKEDIN_URL"), QStringLiteral("https://www.linkedin.com")));

    m_updateFeedURL = serviceUrl(environment, QStringLiteral("UPDATE_FEED_URL"),
                                 QStringLiteral("https://quorbelle.app/updates/linux/appcast.xml"));
    m_updatePublicKey =
        value(environment, QStringLiteral("UPDATE_PUBLIC_KEY"), QStringLiteral(QUORBELLE_UPDATE_PUBLIC_KEY));
    m_releaseNotesURL = QUrl(value(environment, QStringLiteral("RELEASE_NOTES_URL"),
                                   QStringLiteral("https://docs.quorbelle.app/user-notes/v1.16")));

    m_resourceDir = value(environment, QStringLiteral("RESOURCE_DIR"), QString());
    // Unlike the other settings, a blank variable also takes the default here. The default needs
    // the application's directory, so the QCoreApplication must exist before these settings are
    // read.
    if (m_resourceDir.isEmpty()) {
        m_resourceDir = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    }
}

// A blank setting gives an empty address without a warning. One that is not allowed gives an empty
// address with a warning and does not fall back to the default.
QUrl AppSettings::serviceUrl(const QProcessEnvironment& environment, const QString& name, const QString& fallback)
{
    const QString text = value(environment, name, fallback);
    if (text.isEmpty()) {
        return QUrl();
    }
    // Strict mode makes a malformed address invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    if (!isAllowedServiceUrl(url)) {
        // The warning names the variable but leaves its value out, as warnings are meant for the
        // log.
        m_warnings << QStringLiteral("QUORBELLE_") + name +
                          QStringLiteral(" must be an https address (http only on a loopback host); ignoring it");
        return QUrl();
    }
    return url;
}

bool AppSettings::isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // QHostAddress reads only numeric addresses and looks nothing up, so any name other than
    // "localhost" gives a null address and is refused, even if it would resolve to this machine.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool AppSettings::isAllowedServiceUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
}
