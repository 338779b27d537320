/*
 * Sends four configured addresses through one checked path to the workspace. Each public method
 * adds its own log texts and name, and open() decides whether the address is usable before
 * anything is launched.
 */
#include "LinkOpener.h"

#include "core/Logger.h"
#include "platform/Workspace.h"

LinkOpener::LinkOpener(Workspace& workspace, Logger& logger, AppLinks links)
    : m_workspace(workspace)
    , m_logger(logger)
    , m_links(std::move(links))
{
}

void LinkOpener::openUserNotes()
{
    open(m_links.userNotes, QStringLiteral("Failed to create User Notes URL"), QStringLiteral("Opening User Notes"),
         QStringLiteral("openUserNotes()"));
}

void LinkOpener::emailUs()
{
    // With no support address this is just "mailto:", which makesUrl() refuses, so the failure is
    // logged.
    open(QUrl(QStringLiteral("mailto:") + m_links.supportEmail), QStringLiteral("Failed to create email URL"),
         QStringLiteral("Opening email client"), QStringLiteral("emailUs()"));
}

void LinkOpener::openSlack()
{
    open(m_links.slackInvite, QStringLiteral("Failed to create Slack URL"), QStringLiteral("Opening Slack"),
         QStringLiteral("openSlack()"));
}

void LinkOpener::openDiscord()
{
    open(m_links.discordInvite, QStringLiteral("Failed to create Discord URL"), QStringLiteral("Opening Discord"),
         QStringLiteral("openDiscord()"));
}

bool LinkOpener::makesUrl(const QUrl& url)
{
    // "mailto:" with no address and "https://" with no host lead nowhere either.
    return url.isValid() && !url.isRelative() && (!url.host().isEmpty() || !url.path().isEmpty());
}

void LinkOpener::open(const QUrl& url, const QString& failure, const QString& opened, const QString& function)
{
    if (!makesUrl(url)) {
        // The file and line logged are those of this call; only `function` tells which page was
        // asked for.
        m_logger.log(failure, LogLevel::error, __FILE__, function, __LINE__);
        return;
    }
    m_workspace.openUrl(url);
    m_logger.log(opened, LogLevel::debug, __FILE__, function, __LINE__);
}
