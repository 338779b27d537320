/*
 * Checks how the onboarding pages leave the app: through a redirect file written to a private
 * folder and opened in the browser, or through a direct link. The fixture joins a real hand-off
 * object and a temporary folder to a fake workspace and log, so tests can read the written file,
 * what was opened and which lines were logged. One table describes every hand-off and is run
 * through success, an unusable address and an unwritable folder. Later tests go through the whole
 * onboarding view, and the last checks that its texts name the shortcuts as currently bound.
 */
#include "PageServices.h"

#include "appwindow/AppTabState.h"
#include "appwindow/DemoOverlay.h"
#include "appwindow/OnboardingContentView.h"
#include "appwindow/OnboardingModel.h"
#include "appwindow/OnboardingPages.h"
#include "appwindow/PermissionItemView.h"
#include "core/ResourceManager.h"
#include "platform/PageHandOff.h"
#include "shell/GlobalShortcuts.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kDevice = QStringLiteral("device-1234");

// What one hand-off should do in each outcome. An empty urlError means a bad address is passed
// over without an error line, and an empty opened means success logs no line about a POST form.
struct HandOffCase {
    OnboardingHandOff handOff;
    QString page;
    QString file;
    std::optional<QString> urlError;
    QString writeError;
    std::optional<QString> opened;
};

// Both plain spellbook hand-offs share the page, file name and log lines. The personalize one
// targets the same address but has its own file and wording, so the two kinds do not overwrite
// each other's file.
QList<HandOffCase> handOffCases()
{
    const QString spellbook = QStringLiteral("https://app.example.com/spellbook");
    return {
        {OnboardingHandOff::tutorials, QStringLiteral("https://app.example.com/tutorials"),
         QStringLiteral("tutorials_redirect.html"), std::nullopt,
         QStringLiteral("Failed to create tutorials redirect: "), std::nullopt},
        {OnboardingHandOff::spellbookFromSummary, spellbook, QStringLiteral("spellbook_redirect.html"),
         QStringLiteral("Failed to create URL for spellbook page"),
         QStringLiteral("Failed to create temporary redirect file: "),
         QStringLiteral("Opening spellbook page through browser POST form")},
        {OnboardingHandOff::spellbook, spellbook, QStringLiteral("spellbook_redirect.html"),
         QStringLiteral("Failed to create URL for spellbook page"),
         QStringLiteral("Failed to create temporary redirect file: "),
         QStringLiteral("Opening spellbook page through browser POST form")},
        {OnboardingHandOff::spellbookPersonalize, spellbook, QStringLiteral("spellbook_personalize_redirect.html"),
         QStringLiteral("Failed to create URL for spellbook personalize page"),
         QStringLiteral("Failed to create temporary personalize redirect file: "),
         QStringLiteral("Opening spellbook personalize page through browser POST form")},
    };
}

class OnboardingPagesTest : public ::testing::Test {
protected:
    // The order of these members matters, since they are initialized from top to bottom: the
    // folder path needs the temporary directory, and the hand-off needs the fakes and the folder
    // path.
    PageServices fakes;
    QTemporaryDir runtime;
    // Only a path at this point. Nothing here creates the folder, which lets a test put something
    // else in its place first.
    QString folder = runtime.path() + QStringLiteral("/handoff");
    PageHandOff handOff{fakes.workspace, fakes.log.logger(), [] { return kDevice; }, folder, 1h};
};

} // namespace

TEST_F(OnboardingPagesTest, EachHandOffWritesItsPrivatePageAndLogsItsOwnLines)
{
    OnboardingPages pages(&handOff, fakes.workspace, fakes.log.logger(), PageServices::testLinks());
    for (const HandOffCase& c : handOffCases()) {
        fakes.workspace.openedFiles.clear();
        // The log grows over the whole loop, so each case looks only at the lines added after this
        // count.
        const qsizetype linesBefore = fakes.log.lines().size();
        pages.open(c.handOff);

        const QString path = folder + QLatin1Char('/') + c.file;
        // The path must be the only file opened. Stopping here on failure avoids reading a page
        // that was not handed over.
        ASSERT_EQ(fakes.workspace.openedFiles, QStringList({path})) << c.file.toStdString();
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        // Compares the whole content with the page built for this address and device, so a wrong
        // target or identifier fails as well.
        EXPECT_EQ(page.readAll(), PageHandOff::pageText(c.page, kDevice));
        // Group and other users must have neither read nor write access; the owner's own bits are
        // not checked.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        EXPECT_FALSE(QFileInfo(path).permissions() & others) << "the device identifier stays private";
        const QStringList newLines = fakes.log.lines().mid(linesBefore);
        EXPECT_EQ(newLines.filter(QStringLiteral("[ERROR]")).size(), 0);
        if (c.opened) {
            EXPECT_EQ(newLines.filter(*c.opened).size(), 1) << c.file.toStdString();
        } else {
            EXPECT_TRUE(newLines.filter(QStringLiteral("POST form")).isEmpty());
        }
    }
}

TEST_F(OnboardingPagesTest, AnAddressThatMakesNoUrlLogsTheActionsErrorAndOpensNothing)
{
    AppLinks links = PageServices::testLinks();
    // An empty QUrl is not valid, so no page address can be built from it.
    links.webapp = QUrl();
    OnboardingPages pages(&handOff, fakes.workspace, fakes.log.logger(), links);
    for (const HandOffCase& c : handOffCases()) {
        const qsizetype linesBefore = fakes.log.lines().size();
        pages.open(c.handOff);
        const QStringList errors = fakes.log.lines().mid(linesBefore).filter(QStringLiteral("[ERROR]"));
        // Four hand-offs meet the same bad address, but only those with an error text may log one;
        // for the tutorials the log must hold no error at all.
        if (c.urlError) {
            EXPECT_EQ(errors.filter(*c.urlError).size(), 1) << c.file.toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << "the tutorials hand-off logs no address error";
        }
    }
    EXPECT_TRUE(fakes.workspace.openedFiles.isEmpty());
}

TEST_F(OnboardingPagesTest, AFolderThatCannotBeWrittenLogsTheWriteErrorWithTheReason)
{
    // A plain file already holds the folder's name, so the folder cannot be created and each write
    // fails.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    OnboardingPages pages(&handOff, fakes.workspace, fakes.log.logger(), PageServices::testLinks());
    for (const HandOffCase& c : handOffCases()) {
        const qsizetype linesBefore = fakes.log.lines().size();
        pages.open(c.handOff);
        const QStringList errors = fakes.log.lines().mid(linesBefore).filter(c.writeError);
        ASSERT_EQ(errors.size(), 1) << c.file.toStdString();
        // The expected text is only the fixed start of the message. A line ending in "redirect:"
        // with nothing after it would mean the reason was lost, and trimming both sides keeps
        // trailing spaces from hiding that.
        EXPECT_FALSE(errors.first().trimmed().endsWith(c.writeError.trimmed())) << "the reason follows";
    }
    EXPECT_TRUE(fakes.workspace.openedFiles.isEmpty());
}

TEST_F(OnboardingPagesTest, DirectLinksOpenTheirAddresses)
{
    AppLinks spoiled = PageServices::testLinks();
    // Only this one address is emptied, so the two page objects differ in nothing but the LinkedIn
    // link.
    spoiled.linkedIn = QUrl();
    OnboardingPages pages(&handOff, fakes.workspace, fakes.log.logger(), PageServices::testLinks());
    OnboardingPages broken(&handOff, fakes.workspace, fakes.log.logger(), spoiled);
    pages.openLinkedIn();
    broken.openLinkedIn();
    pages.openSlack();
    // Three calls but two addresses: the object with the empty link logs its error and opens
    // nothing.
    EXPECT_EQ(fakes.workspace.openedUrls,
              QList<QUrl>({PageServices::testLinks().linkedIn, PageServices::testLinks().slackInvite}));
    EXPECT_EQ(fakes.log.linesContaining(QStringLiteral("Opening LinkedIn in browser")).size(), 1);
    EXPECT_EQ(fakes.log.linesContaining(QStringLiteral("Failed to create LinkedIn URL")).size(), 1);
}

TEST_F(OnboardingPagesTest, TheTutorialsItemIsDoneEvenWhenItsPageCannotOpen)
{
    QTemporaryDir noResources;
    // The folder is empty, so the view is built without any resource files to find.
    ResourceManager resources(noResources.path(), fakes.log.logger());
    AppWindowServices services = fakes.services();
    // This text has no scheme or host, unlike the empty address used above, and still must not
    // lead to an opened page.
    services.links.webapp = QUrl(QStringLiteral("not a url"));
    // The services hold plain pointers to the hand-off and the resources. Both are created before
    // the view and so outlive it.
    services.pageHandOff = &handOff;
    services.resources = &resources;
    AppTabState tabs;
    OnboardingContentView view(
        tabs, [] {}, services);
    view.openTutorials();
    // The item records the click, not the result, so a page that fails to open does not leave the
    // checklist stuck.
    EXPECT_TRUE(view.model().hasClickedTutorials());
    EXPECT_TRUE(fakes.workspace.openedFiles.isEmpty());
}

TEST_F(OnboardingPagesTest, OverlayButtonsOpenTheirPagesAndLeaveTheOverlayOpen)
{
    QTemporaryDir noResources;
    ResourceManager resources(noResources.path(), fakes.log.logger());
    AppWindowServices services = fakes.services();
    services.pageHandOff = &handOff;
    services.resources = &resources;
    AppTabState tabs;
    OnboardingContentView view(
        tabs, [] {}, services);
    // The file names tell the two hand-offs apart, so a button wired to the wrong one fails even
    // though both lead to the same address.
    const std::pair<OnboardingDemo, QString> demos[] = {
        {OnboardingDemo::spellSetup, folder + QStringLiteral("/spellbook_redirect.html")},
        {OnboardingDemo::personalize, folder + QStringLiteral("/spellbook_personalize_redirect.html")},
    };
    for (const auto& [demo, file] : demos) {
        view.presentOverlay(demo);
        ASSERT_NE(view.overlay(demo), nullptr);
        fakes.workspace.openedFiles.clear();
        view.overlay(demo)->mainButton()->click();
        EXPECT_EQ(fakes.workspace.openedFiles, QStringList({file}));
        EXPECT_TRUE(view.model().isPresented(demo));
        // A demo counts as visited once its overlay closes, and the button leaves it open.
        EXPECT_FALSE(view.model().hasVisited(demo));
    }
    view.presentOverlay(OnboardingDemo::spellCasting);
    // This demo's button opens a direct link instead of a redirect file, so the result shows up
    // among the opened addresses.
    view.overlay(OnboardingDemo::spellCasting)->mainButton()->click();
    EXPECT_EQ(fakes.workspace.openedUrls, QList<QUrl>({PageServices::testLinks().linkedIn}));
}

TEST(OnboardingKeyTextsTest, TheTutorialNamesTheKeysAsTheyAreBound)
{
    QHash<QString, QString> shipped;
    for (const auto& [name, binding] : GlobalShortcuts::launchDefaults()) {
        shipped.insert(name.rawValue(), binding.displayText());
    }
    QHash<QString, QString> remapped = shipped;
    // Inserting an existing name replaces its keys. The paste shortcut keeps its shipped keys, so
    // this round mixes changed and unchanged ones.
    remapped.insert(QStringLiteral("magicCopy"), QStringLiteral("Ctrl+Alt+K"));
    remapped.insert(QStringLiteral("castSpell"), QStringLiteral("Super+F5"));
    // Two rounds with different keys, so a text with the shipped keys written into it would pass
    // the first and fail the second.
    for (const auto& [what, keys] : {std::pair{"as shipped", shipped}, std::pair{"remapped", remapped}}) {
        SCOPED_TRACE(what);
        // The lookup takes its own copy of the table under the same name, as a structured binding
        // could not be captured directly before C++20. A name not in the table gives an empty
        // optional.
        const ShortcutText text = [keys = keys](const ShortcutName& name) -> std::optional<QString> {
            return keys.contains(name.rawValue()) ? std::optional(keys.value(name.rawValue())) : std::nullopt;
        };
        const QString copy = keys.value(QStringLiteral("magicCopy"));
        const QString paste = keys.value(QStringLiteral("enrichedPaste"));
        const QString spell = keys.value(QStringLiteral("castSpell"));
        // A name that is not in the table yields an empty string, and the searches below would
        // then not test real keys.
        ASSERT_FALSE(copy.isEmpty() || paste.isEmpty() || spell.isEmpty());

        const QString copyPaste = OnboardingModel::stepContent(OnboardingAction::copy_paste, text).text;
        EXPECT_TRUE(copyPaste.contains(QStringLiteral("Press ") + copy + QStringLiteral(" to copy")));
        EXPECT_TRUE(copyPaste.contains(QStringLiteral("Press ") + paste + QStringLiteral(" to paste")));
        EXPECT_EQ(OnboardingModel({}, text).checklist()[3].title, QStringLiteral("Trigger a spell with ") + spell);
        QString spaced = spell;
        // The demo's tip puts spaces around each plus sign, so "Super+F5" is looked for as "Super
        // + F5", while the checklist title keeps the compact form.
        spaced.replace(QLatin1Char('+'), QStringLiteral(" + "));
        EXPECT_TRUE(DemoOverlayContent::SpellCastingDemoView(text).tip->contains(QStringLiteral("Press ") + spaced));
        EXPECT_TRUE(PermissionItemView::description(Permission::accessibility, text)
                        .contains(QStringLiteral("such as %1 or %2").arg(copy, paste)));
    }
    // A shortcut left without keys is said to have none.
    EXPECT_EQ(OnboardingModel({}, [](const ShortcutName&) { return std::optional<QString>(); }).checklist()[3].title,
              QStringLiteral("Trigger a spell with (no shortcut set)"));
}
