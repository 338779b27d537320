/*
 * Tests the About page against fake services: the shortcut rows, the version, the update button,
 * the quick actions and the line about a missing tray. A page is built from a set of services and
 * a tab state; the tests then look up its child widgets or click its buttons and read what the
 * fakes recorded. Two tests also change the fakes while a page exists, because the page has to
 * follow such changes.
 */
#include "PageServices.h"
#include "TestEnvironment.h"
#include "fakes/FakeGlobalHotkeys.h"

#include "appwindow/AboutContentView.h"
#include "appwindow/AppTabState.h"
#include "appwindow/InfoRow.h"
#include "appwindow/ShortcutRow.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"

#include <QPushButton>
#include <gtest/gtest.h>

using Entry = AboutContentView::ShortcutEntry;

TEST(AboutContentViewTest, ListsTheBoundKeysOfTheThreeFeaturesInOrder)
{
    struct Case {
        const char* name;
        QStringList unbound;
        QList<Entry> rows;
    };
    const Case cases[] = {
        {"all bound", {}, {{"Magic Copy", "Alt+C"}, {"Magic Paste", "Alt+V"}, {"Cast Spell", "Alt+S"}}},
        {"Magic Paste unbound", {QStringLiteral("enrichedPaste")}, {{"Magic Copy", "Alt+C"}, {"Cast Spell", "Alt+S"}}},
        {"none bound", {QStringLiteral("magicCopy"), QStringLiteral("enrichedPaste"), QStringLiteral("castSpell")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageServices fakes;
        // The names are those of the stored shortcuts, not the titles on the page: enrichedPaste
        // is the row titled Magic Paste.
        for (const QString& name : c.unbound) {
            fakes.boundKeys.remove(name);
        }
        // The computed rows and the widgets of a built page are checked separately, so a failure
        // tells which of the two is wrong.
        EXPECT_EQ(AboutContentView::shortcutRows(fakes.services()), c.rows);

        AppTabState tabs;
        AboutContentView page(tabs, fakes.services());
        QList<Entry> shown;
        // The widgets come in the order of the object tree, so the comparison covers the order of
        // the rows as well as their text.
        for (const ShortcutRow* row : page.findChildren<ShortcutRow*>()) {
            shown.append({row->feature(), row->shortcut()});
        }
        EXPECT_EQ(shown, c.rows);
    }
}

TEST(AboutContentViewTest, KeysBoundWhileTheTabIsShownAppearAtOnce)
{
    // A sign-up that has just completed shows the tab before the shell binds the keys.
    PageServices fakes;
    UserDefaults defaults(TestEnvironment::home() + QStringLiteral("/about-keys.conf"));
    ShortcutStore store(defaults, fakes.log.logger());
    FakeGlobalHotkeys hotkeys(store, fakes.log.logger());
    AppWindowServices services = fakes.services();
    // Looks the key up at the time of the call, so a key bound later is found. It holds `hotkeys`
    // by reference, which therefore has to be declared before the page and outlive it.
    services.shortcutText = [&hotkeys](const ShortcutName& name) -> std::optional<QString> {
        const auto binding = hotkeys.shortcut(name);
        return binding ? std::optional(binding->displayText()) : std::nullopt;
    };
    // The text function answers only when asked; the hotkeys object gives the page a way to learn
    // that a binding has changed.
    services.hotkeys = &hotkeys;
    AppTabState tabs;
    AboutContentView page(tabs, services);
    EXPECT_TRUE(page.findChildren<ShortcutRow*>().isEmpty());

    // Bound in the reverse of the page's order: Cast Spell comes first here but second in the
    // expected rows, so the rows must follow the features and not the time of binding.
    hotkeys.setShortcut(ShortcutName::castSpell(), StoredShortcut{1, CarbonModifier::option});
    hotkeys.setShortcut(ShortcutName::magicCopy(), StoredShortcut{8, CarbonModifier::option});

    // No event loop is run between the binding and this look, so the rows have to be there by the
    // time setShortcut returns.
    QList<Entry> shown;
    for (const ShortcutRow* row : page.findChildren<ShortcutRow*>()) {
        shown.append({row->feature(), row->shortcut()});
    }
    EXPECT_EQ(shown, (QList<Entry>{{"Magic Copy", "Alt+C"}, {"Cast Spell", "Alt+S"}}));
}

TEST(AboutContentViewTest, ShowsTheVersionAndAsksForAnUpdateCheckOnce)
{
    PageServices fakes;
    AppTabState tabs;
    AboutContentView page(tabs, fakes.services());
    // Asserted, not just expected, because the next line takes the first element, which an empty
    // list does not have.
    ASSERT_EQ(page.findChildren<InfoRow*>().size(), 1);
    EXPECT_EQ(page.findChildren<InfoRow*>().first()->text(), QStringLiteral("Version: 1.16.1"));

    QPushButton* update = page.button(QStringLiteral("Check for Updates"));
    ASSERT_NE(update, nullptr);
    update->click();
    EXPECT_EQ(fakes.updateChecks, 1);
}

TEST(AboutContentViewTest, OffersNoUpdateCheckWithoutAnUpdater)
{
    PageServices fakes;
    AppWindowServices services = fakes.services();
    // An empty function means that there is no updater; the page must then leave the button out
    // and not show one that does nothing.
    services.checkForUpdates = nullptr;
    AppTabState tabs;
    AboutContentView page(tabs, services);
    EXPECT_EQ(page.button(QStringLiteral("Check for Updates")), nullptr);
}

TEST(AboutContentViewTest, QuickActions)
{
    PageServices fakes;
    AppTabState tabs;
    AboutContentView page(tabs, fakes.services());

    // The tutorial is the onboarding tab, so the button only has to change the tab state that the
    // page was given.
    page.button(QStringLiteral("Show Tutorial"))->click();
    EXPECT_EQ(tabs.selectedTab(), AppTab::onboarding);
    page.button(QStringLiteral("Where is Quorbelle?"))->click();
    EXPECT_EQ(fakes.statusItemReveals, 1);
    page.button(QStringLiteral("Join Our Slack Community"))->click();
    page.button(QStringLiteral("Join Our Discord Community"))->click();
    // The fake workspace records the addresses, so no browser opens. Comparing the whole list also
    // proves the order and that nothing else was opened.
    EXPECT_EQ(fakes.workspace.openedUrls,
              (QList<QUrl>{PageServices::testLinks().slackInvite, PageServices::testLinks().discordInvite}));
    EXPECT_EQ(fakes.log.linesContaining(QStringLiteral("Opening Slack")).size(), 1);
    EXPECT_EQ(fakes.log.linesContaining(QStringLiteral("Opening Discord")).size(), 1);
}

TEST(AboutContentViewTest, SaysHowToReachQuorbelleOnlyWhileNoTrayShowsTheIcon)
{
    const struct {
        const char* name;
        // No value means that nobody has told the page whether a tray exists; the line then stays
        // hidden, as it does when the tray is there.
        std::optional<bool> trayShown;
        bool lineShown;
    } cases[] = {{"tray missing", false, true}, {"tray there", true, false}, {"not told", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageServices fakes;
        fakes.statusItemShown = c.trayShown;
        AppTabState tabs;
        AboutContentView page(tabs, fakes.services());
        page.show();
        EXPECT_EQ(page.isMissingTrayShown(), c.lineShown);
    }

    // The tray comes back while the page is made: it is looked at again when the page is shown.
    PageServices fakes;
    fakes.statusItemShown = false;
    AppTabState tabs;
    AboutContentView page(tabs, fakes.services());
    page.show();
    page.hide();
    // Assigning the fake's value sends the page nothing, so the change can only be noticed through
    // the second show.
    fakes.statusItemShown = true;
    page.show();
    EXPECT_FALSE(page.isMissingTrayShown());
}
