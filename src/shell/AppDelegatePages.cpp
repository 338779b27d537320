/*
 * Opens the web app's pages from the menu. Each method builds its address with webPage() and
 * passes it to the page hand-off together with a redirect file name and a short page name of its
 * own. The extensions page uses the background variant.
 */
#include "AppDelegate.h"

#include "core/AppSettings.h"
#include "core/Logger.h"
#include "platform/PageHandOff.h"

QString AppDelegate::webPage(const QString& path) const
{
    QUrl page = m_services.settings.webappURL();
    // Appends to the configured path instead of replacing it, so a base path of "/app" and
    // "/spellbook" give "/app/spellbook". The argument must bring its own leading slash, as
    // nothing is inserted between the two.
    page.setPath(page.path() + path);
    return page.toString();
}

void AppDelegate::openPersonalization()
{
    m_services.pageHandOff.openPageWithPostForm(webPage(QStringLiteral("/personalize")),
                                                QStringLiteral("personalization_redirect.html"),
                                                QStringLiteral("personalization"));
}

void AppDelegate::showTutorial()
{
    m_services.pageHandOff.openPageWithPostForm(webPage(QStringLiteral("/tutorials")),
                                                QStringLiteral("tutorials_redirect.html"), QStringLiteral("tutorials"));
}

// Reached from the menu and also through openSpellEditor in shortcutFeatures(), which is what
// holding down the spell shortcut calls.
void AppDelegate::openSpellbookEditor()
{
    m_services.pageHandOff.openPageWithPostForm(webPage(QStringLiteral("/spellbook")),
                                                QStringLiteral("spellbook_redirect.html"), QStringLiteral("spellbook"));
}

void AppDelegate::showManageExtensionsWindow()
{
    QLOG(m_services.logger, LogLevel::debug, "showManageExtensionsWindow()",
         QStringLiteral("Menu item 'Manage Extensions' clicked"));
    m_services.pageHandOff.openPageWithPostFormInBackground(webPage(QStringLiteral("/extensions")),
                                                            QStringLiteral("extensions_redirect.html"),
                                                            QStringLiteral("extensions"));
}
