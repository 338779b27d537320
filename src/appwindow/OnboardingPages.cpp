/*
 * Opens the web pages and the LinkedIn page that onboarding points to. open() takes a hand-off,
 * gets its path, redirect file name and log texts from row() and passes them to the page hand-off,
 * which posts a form through the browser. The tutorials branch off to TutorialsPage before that,
 * and LinkedIn goes through the link opener, so it works without a hand-off.
 */
#include "OnboardingPages.h"

#include "TutorialsPage.h"

// Members are initialised in the order the class declares them, so m_links gets `links` before the
// move into m_addresses. Declaring m_addresses first would give m_links moved-from addresses.
OnboardingPages::OnboardingPages(PageHandOff* pageHandOff, Workspace& workspace, Logger& logger, AppLinks links)
    : m_pageHandOff(pageHandOff)
    , m_links(workspace, logger, links)
    , m_addresses(std::move(links))
{
}

OnboardingHandOffRow OnboardingPages::row(OnboardingHandOff handOff)
{
    const PageHandOff::Texts spellbook{QStringLiteral("Failed to create URL for spellbook page"),
                                       QStringLiteral("Failed to create temporary redirect file: "),
                                       QStringLiteral("Opening spellbook page through browser POST form")};
    switch (handOff) {
    case OnboardingHandOff::tutorials:
        // The Resources tab's page: TutorialsPage.
        return {};
    case OnboardingHandOff::spellbookFromSummary:
    case OnboardingHandOff::spellbook:
        return {QStringLiteral("/spellbook"), QStringLiteral("spellbook_redirect.html"), spellbook};
    case OnboardingHandOff::spellbookPersonalize:
        // Personalizing happens on the spellbook page itself.
        return {QStringLiteral("/spellbook"),
                QStringLiteral("spellbook_personalize_redirect.html"),
                {QStringLiteral("Failed to create URL for spellbook personalize page"),
                 QStringLiteral("Failed to create temporary personalize redirect file: "),
                 QStringLiteral("Opening spellbook personalize page through browser POST form")}};
    }
    return {};
}

void OnboardingPages::open(OnboardingHandOff handOff)
{
    if (!m_pageHandOff) {
        return;
    }
    // Has to come before row(), whose entry for the tutorials is empty: the form would go to the
    // bare base address with no file name.
    if (handOff == OnboardingHandOff::tutorials) {
        TutorialsPage::open(*m_pageHandOff, m_addresses.webapp);
        return;
    }
    const OnboardingHandOffRow page = row(handOff);
    // A copy, so that the appended path does not pile up in m_addresses. A base path is kept:
    // "/app" becomes "/app/spellbook".
    QUrl address = m_addresses.webapp;
    address.setPath(address.path() + page.pagePath);
    m_pageHandOff->openPageWithPostForm(address.toString(), page.fileName, page.texts);
}

void OnboardingPages::openLinkedIn()
{
    m_links.open(m_addresses.linkedIn, QStringLiteral("Failed to create LinkedIn URL"),
                 QStringLiteral("Opening LinkedIn in browser"), QStringLiteral("openLinkedIn()"));
}
