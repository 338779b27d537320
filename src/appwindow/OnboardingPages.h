#pragma once

#include "AppLinks.h"
#include "LinkOpener.h"

#include "platform/PageHandOff.h"

#include <QString>

class Logger;
class Workspace;

// The web application's pages the tutorial hands the device to.
enum class OnboardingHandOff { tutorials, spellbookFromSummary, spellbook, spellbookPersonalize };

// What a hand-off posts to, the file it writes and what it logs.
struct OnboardingHandOffRow {
    QString pagePath;
    QString fileName;
    PageHandOff::Texts texts;
};

// Every page outside the application the tutorial opens: the web application's pages through the
// form hand-off, the other resources and LinkedIn directly.
class OnboardingPages {
public:
    // Without a hand-off (`pageHandOff` null) the web application's pages are not opened.
    OnboardingPages(PageHandOff* pageHandOff, Workspace& workspace, Logger& logger, AppLinks links);

    // The spellbook hand-offs' page, file and lines (the tutorials page is TutorialsPage's).
    static OnboardingHandOffRow row(OnboardingHandOff handOff);

    void open(OnboardingHandOff handOff);
    void openUserNotes() { m_links.openUserNotes(); }
    void openSlack() { m_links.openSlack(); }
    void openDiscord() { m_links.openDiscord(); }
    void openLinkedIn();

private:
    PageHandOff* m_pageHandOff;
    LinkOpener m_links;
    AppLinks m_addresses;
};
