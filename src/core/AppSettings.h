#pragma once

#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QUrl>

// Settings the deployment chooses: compiled defaults, each overridden by an environment variable
// QUORBELLE_<NAME>. Read once per process.
class AppSettings {
public:
    static const AppSettings& shared();

    explicit AppSettings(const QProcessEnvironment& environment);

    // Absolute address of the backend API ("…/api/v1", no trailing slash); empty when none is
    // configured or the configured one is not allowed (see isAllowedServiceUrl).
    QUrl backendBaseURL() const { return m_backendBaseURL; }
    QUrl analyticsURL() const { return m_analyticsURL; }
    // Secret: never log it.
    QString analyticsKey() const { return m_analyticsKey; }
    QUrl webappURL() const { return m_webappURL; }
    QUrl productSiteURL() const { return m_productSiteURL; }
    QUrl useCaseURL() const { return m_useCaseURL; }
    QUrl communityInviteURL() const { return m_communityInviteURL; }
    QString supportEmail() const { return m_supportEmail; }
    // The hosted documentation's user-notes page (update notices, examples, feature overviews).
    QUrl userNotesURL() const { return m_userNotesURL; }
    // The online manual; its sections are fragments ("#write-mode").
    QUrl onlineManualURL() const { return m_onlineManualURL; }
    QSet<QString> clipboardDeviceAllowList() const { return m_clipboardDeviceAllowList; }
    QString resourceDir() const { return m_resourceDir; }
    // Where a web spreadsheet service keeps its documents: a browser address containing it shows a
    // spreadsheet.
    QString spreadsheetURLPrefix() const { return m_spreadsheetURLPrefix; }
    // The invitation to the community server (Discord); the community chat's is communityInviteURL.
    QUrl discordInviteURL() const { return m_discordInviteURL; }
    // The signed update feed; empty when none is configured or it is not allowed.
    QUrl updateFeedURL() const { return m_updateFeedURL; }
    // The Ed25519 key that update archives are signed with, base64: the build's, unless the
    // environment names another (or none). Empty: updates are installed by hand.
    QString updatePublicKey() const { return m_updatePublicKey; }
    // The notes of the release whose what's-new notice the app shows.
    QUrl releaseNotesURL() const { return m_releaseNotesURL; }
    // The LinkedIn start page the tutorial sends the user to for a first spell cast.
    QUrl linkedInURL() const { return m_linkedInURL; }

    // Problems found while reading the settings, for the log (they never contain a secret).
    QStringList warnings() const { return m_warnings; }

    // https anywhere; plain http only to a loopback host, for the local stand-in backend.
    static bool isAllowedServiceUrl(const QUrl& url);
    static bool isLoopbackHost(const QString& host);

private:
    QUrl serviceUrl(const QProcessEnvironment& environment, const QString& name, const QString& fallback);

    QUrl m_backendBaseURL;
    QUrl m_analyticsURL;
    QString m_analyticsKey;
    QUrl m_webappURL;
    QUrl m_productSiteURL;
    QUrl m_useCaseURL;
    QUrl m_communityInviteURL;
    QString m_supportEmail;
    QUrl m_userNotesURL;
    QUrl m_onlineManualURL;
    QSet<QString> m_clipboardDeviceAllowList;
    QString m_resourceDir;
    QString m_spreadsheetURLPrefix;
    QUrl m_discordInviteURL;
    QUrl m_updateFeedURL;
    QString m_updatePublicKey;
    QUrl m_releaseNotesURL;
    QUrl m_linkedInURL;
    QStringList m_warnings;
};
