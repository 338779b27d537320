/*
 * Launches the delegate against fake services and checks the tray menu, the tray icon and the
 * actions behind both. A test sets permissions, features and server answers first, launches, then
 * triggers a row or presses a hotkey and reads what the fakes recorded. Much of the work finishes
 * in the event loop, so results are polled with waitUntil, and settle is used where something must
 * not happen. A rebuild replaces the menu object, so code that expects one fetches the menu from
 * the status item again.
 */
#include "CaptureServiceBed.h"
#include "QtPrinters.h"
#include "ShellTestBed.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakePrimarySelection.h"
#include "fakes/FakeScreenCapture.h"
#include "fakes/FakeWindowSystem.h"

#include "core/SelectedMagicPasteModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(AppDelegateMenuTest, MenuAsBuiltNowForASignedUpDevice)
{
    // The bed carries no optional shortcut features here, which is why the expected rows hold
    // neither Magic Copy nor Cast Spell.
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    const QMenu* menu = delegate->statusItem()->menu();
    // The rest of the test dereferences the menu, so a missing one has to end it here.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShellTestBed::rows(menu), (QStringList{"Manual & Tutorials", "-", "-", "Spellbook", "Personalize",
                                                     "Manage Extensions", "-", "Settings", "-", "About Quorbelle",
                                                     "Check for Updates...", "Join our Slack", "-", "Quit Quorbelle"}));
    EXPECT_EQ(ShellTestBed::rows(ShellTestBed::row(menu, QStringLiteral("Manual & Tutorials"))->menu()),
              (QStringList{"Show Tutorial", "-", "Open Full Manual", "Open Usecase Examples", "-", "Cheat Sheet (off)",
                           "Clear Clipboard"}));
    EXPECT_EQ(ShellTestBed::row(menu, QStringLiteral("Clear Clipboard"))->shortcut(),
              QKeySequence(Qt::ALT | Qt::Key_N));
    EXPECT_EQ(ShellTestBed::row(menu, QStringLiteral("Quit Quorbelle"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The model list is reached through the delegate because it does not appear among the
    // top-level rows compared above.
    ASSERT_NE(delegate->enrichedPasteModelMenu(), nullptr);
    EXPECT_EQ(ShellTestBed::rows(delegate->enrichedPasteModelMenu()),
              (QStringList{"Claude 4 Sonnet", "Claude 3.5 Sonnet", "Claude 3.7 Sonnet", "Claude 3.5 Haiku", "-",
                           "Gemini 2.5 Flash", "Gemini 2.5 Pro"}));
}

TEST(AppDelegateMenuTest, ChoosingAModelStoresItAndMovesTheCheckMarkWithoutARebuild)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    QMenu* menu = delegate->statusItem()->menu();
    QAction* gemini = ShellTestBed::row(menu, QStringLiteral("Gemini 2.5 Pro"));
    ASSERT_NE(gemini, nullptr);

    // The launch may already have shown toasts, so the test counts from this point on.
    const qsizetype toasts = shell.toasts.toasts().size();
    for (int choice = 0; choice < 2; ++choice) { // the checked model again saves again
        gemini->trigger();
        EXPECT_EQ(shell.config.preferredPredictionModel().identifier(), QStringLiteral("gemini-2.5-pro-preview-05-06"));
        // The choice has to reach both the saved configuration and the process-wide selection,
        // which are read through separate paths.
        EXPECT_EQ(selectedMagicPasteModel().identifier(), QStringLiteral("gemini-2.5-pro-preview-05-06"));
    }
    // Each choice saves the configuration, which confirms with a toast.
    EXPECT_EQ(shell.toasts.toasts().size(), toasts + 2);
    // The same pointer means the menu was not rebuilt. This also keeps the action held in gemini
    // valid for the second trigger.
    EXPECT_EQ(delegate->statusItem()->menu(), menu);
    // Collects every checked row rather than testing one, so a check mark left on the former model
    // would fail the comparison.
    QStringList checked;
    for (const QAction* item : delegate->enrichedPasteModelMenu()->actions()) {
        if (item->isChecked()) {
            checked << item->text();
        }
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("Gemini 2.5 Pro")});
}

TEST(AppDelegateMenuTest, RowsReachTheWorkspaceAndThePageHandOff)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    const QMenu* menu = delegate->statusItem()->menu();

    ShellTestBed::row(menu, QStringLiteral("Join our Slack"))->trigger();
    ShellTestBed::row(menu, QStringLiteral("Open Full Manual"))->trigger();
    ShellTestBed::row(menu, QStringLiteral("Open Usecase Examples"))->trigger();
    // The web addresses are compared right after the triggers, with no wait, so these rows must
    // open them synchronously. The order is that of the clicks.
    EXPECT_EQ(shell.workspace.openedUrls, (QList<QUrl>{shell.settings.communityInviteURL(),
                                                       QUrl(QStringLiteral("https://quorbelle.app/manual#cheatsheet")),
                                                       shell.settings.useCaseURL()}));

    ShellTestBed::row(menu, QStringLiteral("Spellbook"))->trigger();
    ShellTestBed::row(menu, QStringLiteral("Personalize"))->trigger();
    ShellTestBed::row(menu, QStringLiteral("Show Tutorial"))->trigger();
    ShellTestBed::row(menu, QStringLiteral("Manage Extensions"))->trigger();
    // These rows go through a page written to disk and open it later, so the test waits for all
    // four files before comparing their order.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return shell.workspace.openedFiles.size() == 4; }));
    const QString folder = shell.pageHandOff.folder() + QLatin1Char('/');
    EXPECT_EQ(shell.workspace.openedFiles,
              (QStringList{folder + "spellbook_redirect.html", folder + "personalization_redirect.html",
                           folder + "tutorials_redirect.html", folder + "extensions_redirect.html"}));
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("Menu item 'Manage Extensions' clicked")).size(), 1);
}

TEST(AppDelegateMenuTest, IconShowsTheCaptureCountOrTheMissingPermission)
{
    // The image for a healthy connection serves both as input to the table and as the icon
    // expected after a real launch.
    const QImage reachable = statusBarIcon(APIConnectionStatus::healthy);
    // Permission is decided first, then the image, then the count. With twelve captures the title
    // is " 12" when permission is granted but "!" when it is not, and a zero count leaves the
    // title empty.
    const struct {
        bool granted;
        QImage image;
        qint64 count;
        QString title;
        QString toolTip;
    } cases[] = {
        {true, reachable, 0, QString(), QStringLiteral("Quorbelle")},
        {true, reachable, 12, QStringLiteral(" 12"), QStringLiteral("Quorbelle: 12")},
        {false, reachable, 12, QStringLiteral("!"), QStringLiteral("Quorbelle: !")},
        // No image to show: the product's first letter stands in.
        {true, QImage(), 3, QStringLiteral("Q"), QStringLiteral("Quorbelle")},
    };
    for (const auto& c : cases) {
        const StatusIcon icon = StatusIcon::decide(c.granted, c.image, c.count);
        EXPECT_EQ(icon.title, c.title) << c.count;
        EXPECT_EQ(icon.toolTip(), c.toolTip) << c.count;
        // Without permission the warning symbol replaces whatever image was passed in, even a
        // usable one.
        EXPECT_EQ(icon.image, c.granted ? c.image : StatusIcon::warningSymbol()) << c.count;
        // Holds for the case with a null image too: the tray must get something to draw even when
        // only a letter is left.
        EXPECT_FALSE(icon.trayIcon().isNull());
    }

    // Through the launch: the first session already holds twelve captures.
    ShellTestBed shell(/*signedUp=*/true);
    // Set before the launch, because the launch creates the session whose answer carries this
    // count.
    shell.sessionAnswer.screenshotCount = 12;
    auto delegate = shell.launchedDelegate();
    // The count arrives with the session answer, after launchedDelegate has returned, so the title
    // has to be polled.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return delegate->statusItem()->title() == QStringLiteral(" 12"); }));
    EXPECT_EQ(delegate->statusItem()->image(), reachable);
    EXPECT_EQ(delegate->statusItem()->trayIcon().toolTip(), QStringLiteral("Quorbelle: 12"));
}

TEST(AppDelegateMenuTest, RebuildRequestsFoldIntoOneAndOneRefreshTimerRuns)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();

    int rebuilds = 0;
    // Kept only to compare addresses: the folded rebuild must put a different menu in place.
    QMenu* before = delegate->statusItem()->menu();
    int claimed = 0;
    for (int i = 0; i < 10; ++i) {
        // The loop never returns to the event loop, so all ten requests meet the same pending
        // rebuild. The first claims it and returns true, and the other nine return false.
        claimed += delegate->requestMenuRebuild([&] { ++rebuilds; }) ? 1 : 0;
    }
    EXPECT_EQ(claimed, 1);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return rebuilds == 1; }));
    EXPECT_NE(delegate->statusItem()->menu(), before);
    // The updating flag must be down again once the rebuild has run, or later requests would find
    // it still claimed.
    EXPECT_FALSE(delegate->isUpdatingMenu());

    // The claim is released before the rebuild runs: a request made during it gets its own.
    bool requestedDuringRebuild = false;
    // The callback refers to the coalescer it is passed to. That works because it runs from the
    // event loop after a request, when construction is long over.
    MenuRebuildCoalescer coalescer(delegate.get(), [&] {
        if (!requestedDuringRebuild) {
            requestedDuringRebuild = true;
            // A true result shows that the claim is free again inside the callback. If it were
            // released afterwards, this request would fold into the rebuild already under way and
            // its change could be lost.
            EXPECT_TRUE(coalescer.request());
        }
        ++rebuilds;
    });
    ASSERT_TRUE(coalescer.request());
    // One rebuild came from the delegate's requests above, and the coalescer adds two: the
    // requested one and the one asked for during it, which makes three.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return rebuilds == 3; }));

    const QTimer* timer = delegate->statusIconRefreshTimer();
    // These rebuild directly, without the coalescer, so the refresh timer's set-up is passed ten
    // times in a row.
    for (int i = 0; i < 10; ++i) {
        delegate->rebuildMenu();
    }
    // The same timer object shows that a rebuild does not start another one beside it, which would
    // multiply the periodic refreshes.
    EXPECT_EQ(delegate->statusIconRefreshTimer(), timer);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_TRUE(timer->isActive());
}

TEST(AppDelegateMenuTest, PeriodicRefreshRestrictsTheMenuWhenAPermissionIsRevoked)
{
    ShellTestBed shell(/*signedUp=*/true);
    // Shortened before the delegate is made, so that the test does not wait for the usual 30000 ms
    // period.
    shell.timing.statusIconRefreshInterval = 20ms;
    auto delegate = shell.launchedDelegate();
    // Confirms the full menu was there first. Otherwise the restricted one could have come from
    // the launch rather than from the refresh.
    ASSERT_EQ(ShellTestBed::rows(delegate->statusItem()->menu()).first(), QStringLiteral("Manual & Tutorials"));

    // Revoked while the main window is closed: no permission notification comes.
    shell.permissions.screenRecording = false;
    EXPECT_TRUE(BackendTestBed::waitUntil([&] {
        // The menu is fetched anew in each poll, because the refresh replaces it and a kept
        // pointer would go stale.
        return ShellTestBed::rows(delegate->statusItem()->menu()).first() ==
               QStringLiteral("Missing Required Permissions");
    }));
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return delegate->statusItem()->title() == QStringLiteral("!"); }));
}

TEST(AppDelegateMenuTest, TheClearClipboardShortcutAndRowMakeANewSession)
{
    ShellTestBed shell(/*signedUp=*/true);
    auto delegate = shell.launchedDelegate();
    ASSERT_TRUE(delegate->hasRegisteredShortcuts());
    // Without optional features the clear shortcut is the only one grabbed, so it depends on none
    // of them.
    EXPECT_EQ(shell.hotkeys.grabbedNames(), QList({ShortcutName::createSession()}));
    // Counts by message, so other toasts shown during the launch or by later work do not disturb
    // the result.
    const auto clearedToasts = [&] {
        const auto toasts = shell.toasts.toasts();
        return std::count_if(toasts.begin(), toasts.end(), [](const auto& toast) {
            return toast.message == QStringLiteral("Quorbelle clipboard cleared");
        });
    };
    // The launch creates a session of its own, so requests are counted relative to this number.
    const qsizetype before = shell.bed.requestsTo("/api/v1/sessions").size();

    shell.hotkeys.press(ShortcutName::createSession());
    shell.hotkeys.release(ShortcutName::createSession());
    // A clear asked for while a session is still being created joins that creation, so the row
    // waits until the first one is done.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return clearedToasts() == 1; }));
    // Exactly one more request: the tap must act once, not once for the press and again for the
    // release.
    EXPECT_EQ(shell.bed.requestsTo("/api/v1/sessions").size(), before + 1);

    // The row must take the same path as the shortcut, ending in one further request and one
    // further toast.
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Clear Clipboard"))->trigger();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return clearedToasts() == 2; }));
    EXPECT_EQ(shell.bed.requestsTo("/api/v1/sessions").size(), before + 2);
}

TEST(AppDelegateMenuTest, CopyShortcutsAndTheCopyRowComeWithTheCopyFeature)
{
    // Scrolling is tried only together with the copy feature. The grabbed names grow by one from
    // case to case, starting from the clear shortcut that is there in all of them.
    const struct {
        const char* features;
        bool magicCopy;
        bool canScroll;
        QStringList grabbed; // sorted
    } cases[] = {
        {"none", false, false, {"createSession"}},
        {"magic copy", true, false, {"createSession", "magicCopy"}},
        {"magic copy and scrolling capture", true, true, {"createSession", "magicCopy", "magicCopyScrolling"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        ShellTestBed shell(/*signedUp=*/true);
        QStringList copies;
        if (c.magicCopy) {
            // The body has no co_await, so each copy is noted before the call returns. The two
            // flags become text, and the list then shows both that a copy ran and which kind.
            shell.shortcutFeatures.magicCopy = [&copies](bool activeWindowOnly, bool scrolling) -> QCoro::Task<> {
                copies << QString::fromLatin1(activeWindowOnly ? "front window" : "screen") +
                              QString::fromLatin1(scrolling ? ", scrolling" : "");
                co_return;
            };
        }
        // Features have to be complete before the launch, which is when the shortcuts are
        // registered and the menu is built.
        shell.shortcutFeatures.canScroll = c.canScroll;
        auto delegate = shell.launchedDelegate();
        QStringList grabbed;
        for (const ShortcutName& name : shell.hotkeys.grabbedNames()) {
            grabbed << name.rawValue();
        }
        // Sorted so that the test depends on which names are grabbed and not on the order of
        // grabbing.
        grabbed.sort();
        EXPECT_EQ(grabbed, c.grabbed);

        QAction* row = ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Magic Copy"));
        // The row must exist exactly when the feature does, rather than be shown disabled.
        ASSERT_EQ(row != nullptr, c.magicCopy);
        QStringList expectedCopies;
        if (row) {
            EXPECT_EQ(row->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
            row->trigger();
            shell.hotkeys.press(ShortcutName::magicCopy());
            shell.hotkeys.release(ShortcutName::magicCopy());
            // The row and the shortcut each copy the front window once, hence two equal entries.
            expectedCopies << QStringLiteral("front window") << QStringLiteral("front window");
        }
        // The delegate's own scrolling action reaches what the shortcut does, and nothing without it.
        delegate->magicCopyScrolling();
        if (c.canScroll) {
            shell.hotkeys.press(ShortcutName::magicCopyScrolling());
            shell.hotkeys.release(ShortcutName::magicCopyScrolling());
            // One entry comes from the delegate's action above and one from the shortcut. Both
            // take the whole screen, unlike the plain copy.
            expectedCopies << QStringLiteral("screen, scrolling") << QStringLiteral("screen, scrolling");
        }
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return copies.size() == expectedCopies.size(); }));
        // The wait above ends as soon as the count fits, which is at once when no copy is
        // expected. Settling gives a surplus copy the time to turn up before the lists are
        // compared.
        ShellTestBed::settle();
        EXPECT_EQ(copies, expectedCopies);
    }
}

TEST(AppDelegateMenuTest, ScrollingCopyAskedForWithoutSignUpOpensTheSignInFlow)
{
    ShellTestBed shell(/*signedUp=*/false);
    QStringList copies;
    shell.shortcutFeatures.magicCopy = [&copies](bool, bool) -> QCoro::Task<> {
        copies << QStringLiteral("copy");
        co_return;
    };
    // Both copy features are present, so the missing sign-up is the only thing that can hold the
    // copy back.
    shell.shortcutFeatures.canScroll = true;
    auto delegate = shell.launchedDelegate();
    // A launch without sign-up shows the flow by itself, so the action's own showing is counted
    // from here.
    const int shownAtLaunch = shell.signInFlowsShown;

    delegate->magicCopyScrolling();
    // Lets queued work run, so that a copy started in spite of the missing sign-up would be seen
    // below.
    ShellTestBed::settle();

    EXPECT_EQ(shell.signInFlowsShown, shownAtLaunch + 1);
    EXPECT_TRUE(copies.isEmpty());
}

TEST(AppDelegateMenuTest, TheIconShowsTheRecordingSymbolDuringAWindowCaptureThenTheCount)
{
    ShellTestBed shell(/*signedUp=*/true);
    shell.sessionAnswer.screenshotCount = 1;
    auto delegate = shell.launchedDelegate();
    StatusItem& tray = *delegate->statusItem();
    // The normal image is read only after the count has arrived, or a passing launch state could
    // be taken for it.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return tray.title() == QStringLiteral(" 1"); }));
    const QImage normal = tray.image();

    FakeWindowSystem windowSystem;
    FakeScreenCapture screenCapture;
    FakeAccessibility accessibility;
    FakePrimarySelection primarySelection;
    // The capture service gets the shell's own recording indicator. That shared object is the one
    // link through which a capture can change the tray icon.
    CaptureServiceBed capture({windowSystem, screenCapture, accessibility, primarySelection}, shell.bed.log.logger(),
                              shell.recordingIndicator);
    RunningApplication editor;
    editor.processIdentifier = 42;
    editor.localizedName = QStringLiteral("Editor");
    editor.isActive = true;
    // The frontmost application and the owner of the only window are the same, which gives the
    // capture a window to take.
    windowSystem.frontmost = editor;
    windowSystem.windows = QList<WindowDescription>{
        FakeWindowSystem::normalWindow(editor, 5, QRect(10, 20, 300, 250), QStringLiteral("Document"))};
    QList<QImage> shownWhileCapturing;
    // Reads the tray image from inside the fake capture, the only moment at which the recording
    // symbol can be observed reliably.
    screenCapture.whileCapturing = [&] { shownWhileCapturing << tray.image(); };

    ASSERT_TRUE(QCoro::waitFor(capture.manager.captureScreenshot(true)));

    // A list of one entry also proves that the screen was captured once and that the symbol was up
    // before the capture began.
    EXPECT_EQ(shownWhileCapturing, QList<QImage>{StatusIcon::recordingSymbol()});
    // The symbol is allowed to go away a little after the capture returns, so the normal image is
    // waited for.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return tray.image() == normal; }));
    // The count stays at one: this capture runs in a separate bed, and the shell's session count
    // must come through the recording state unchanged.
    EXPECT_EQ(tray.title(), QStringLiteral(" 1"));
    EXPECT_EQ(tray.trayIcon().toolTip(), QStringLiteral("Quorbelle: 1"));
}

TEST(AppDelegateMenuTest, AShortcutsUseIsCountedByTheUsageTracker)
{
    ShellTestBed shell(/*signedUp=*/true);
    int copies = 0;
    shell.shortcutFeatures.magicCopy = [&](bool, bool) -> QCoro::Task<> {
        ++copies;
        co_return;
    };
    auto delegate = shell.launchedDelegate();

    shell.hotkeys.press(ShortcutName::magicCopy());
    shell.hotkeys.release(ShortcutName::magicCopy());
    // A click on the row counts as a use just like the shortcut, so both have to pass through the
    // usage recording.
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Magic Copy"))->trigger();

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return copies == 2; }));
    // The number is read from the stored defaults, which shows that the uses were saved and not
    // merely logged.
    EXPECT_EQ(shell.bed.defaults.integerValue(QStringLiteral("usage_count_magic_copy")), 2);
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("📊 ACTION RECORDED: magic_copy")).size(), 2);
}

TEST(AppDelegateMenuTest, TheStatusLinesAndAboutRowOpenTheMainWindow)
{
    ShellTestBed notSignedUp;
    auto delegate = notSignedUp.launchedDelegate();
    // The launch itself shows the flow once, so the click on the status line has to make it two.
    ASSERT_EQ(notSignedUp.signInFlowsShown, 1);
    QAction* signIn = ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Authentication Required"));
    ASSERT_NE(signIn, nullptr);
    // A status line may look like plain information, but it has to be enabled or a click would do
    // nothing.
    EXPECT_TRUE(signIn->isEnabled());
    signIn->trigger();
    EXPECT_EQ(notSignedUp.signInFlowsShown, 2);

    ShellTestBed shell(/*signedUp=*/true);
    shell.permissions.screenRecording = false;
    delegate = shell.launchedDelegate();
    // Drops the windows shown by the launch, so the list holds only what the rows open.
    shell.appWindowShows.clear();
    QAction* permissions =
        ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Missing Required Permissions"));
    ASSERT_NE(permissions, nullptr);
    EXPECT_TRUE(permissions->isEnabled());
    permissions->trigger();
    EXPECT_EQ(shell.appWindowShows, QList<AppTab>{AppTab::permissions});
    EXPECT_EQ(shell.bed.log.linesContaining(QStringLiteral("showPermissions called")).size(), 1);

    shell.permissions.screenRecording = true;
    // Changing the fake sends no notification, so the menu is rebuilt by hand before the row is
    // looked up.
    delegate->rebuildMenu();
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("About Quorbelle"))->trigger();
    EXPECT_EQ(shell.appWindowShows, (QList<AppTab>{AppTab::permissions, AppTab::about}));
}

namespace {

// The features as the application wires them, each body swapped for one that does nothing: the
// menu depends only on which exist, and the real bodies reach the process-wide services.
ShortcutFeatures inertProductionFeatures()
{
    ShortcutFeatures features = ShellServices::productionShortcutFeatures();
    // Replaces a callable only if it is set. An empty one stays empty, since filling it would make
    // the menu show a shortcut the application does not offer.
    const auto keepOnlyPresence = [](auto& member, auto inert) {
        if (member) {
            member = inert;
        }
    };
    keepOnlyPresence(features.recordAction, [](const QString&) {});
    keepOnlyPresence(features.magicCopy, [](bool, bool) -> QCoro::Task<> { co_return; });
    keepOnlyPresence(features.performEnrichedPaste,
                     [](std::optional<QString>, QString, std::optional<QString>,
                        std::optional<QStringList>) -> QCoro::Task<> { co_return; });
    keepOnlyPresence(features.createHintJson,
                     [](std::optional<QString>, std::optional<QString>) { return std::optional<QString>(); });
    keepOnlyPresence(features.showHintPopup, [](std::optional<QString>) -> QCoro::Task<> { co_return; });
    keepOnlyPresence(features.updateCurrentSessionContextPaths, [](const QStringList&) {});
    keepOnlyPresence(features.openSpellEditor, [] {});
    // Members not swapped above, such as canScroll, keep the value that the production wiring gave
    // them.
    return features;
}

// The Cheat Sheet's rows as "title key", in order.
QStringList cheatSheet(const QMenu* menu)
{
    const QMenu* manual = ShellTestBed::row(menu, QStringLiteral("Manual & Tutorials"))->menu();
    const QList<QAction*> rows = manual->actions();
    QStringList shown;
    // Turns true at the heading and stays true, so the tutorial rows above it are dropped while
    // the heading and all that follows are kept.
    bool below = false;
    for (const QAction* row : rows) {
        below = below || ShellTestBed::title(row) == QStringLiteral("Cheat Sheet");
        if (below) {
            // Trimming removes the blank left behind when a row has no shortcut: the heading
            // becomes "Cheat Sheet", while a bound row reads "Clear Clipboard Alt+N".
            shown << QString(ShellTestBed::title(row) + QLatin1Char(' ') + row->shortcut().toString()).trimmed();
        }
    }
    return shown;
}

} // namespace

TEST(AppDelegateMenuTest, TheCheatSheetShowsEveryShortcutOfTheFeaturesBuiltIn)
{
    // Declared ahead of the beds and delegates because the paste features write into it by
    // reference.
    QStringList pastes;
    const struct {
        const char* features;
        // A function rather than a value, so that each case builds its features only when its turn
        // comes.
        std::function<ShortcutFeatures()> make;
        QStringList cheatSheet;
    } cases[] = {
        {"none", [] { return ShortcutFeatures(); }, {"Cheat Sheet", "Clear Clipboard Alt+N"}},
        {"the paste engine",
         [&] { return ShellTestBed::spellCastFeatures(pastes); },
         {"Cheat Sheet", "Magic Paste Alt+V", "Cast Spell Alt+S", "Clear Clipboard Alt+N"}},
        {"as the application wires them",
         inertProductionFeatures,
         {"Cheat Sheet", "Magic Copy Alt+C", "Magic Paste Alt+V", "Cast Spell Alt+S", "Clear Clipboard Alt+N"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        ShellTestBed shell(/*signedUp=*/true);
        shell.shortcutFeatures = c.make();
        auto delegate = shell.launchedDelegate();
        EXPECT_EQ(cheatSheet(delegate->statusItem()->menu()), c.cheatSheet);
    }

    // The row casts the automatic spell, as Alt+S does.
    ShellTestBed shell(/*signedUp=*/true);
    shell.shortcutFeatures = ShellTestBed::spellCastFeatures(pastes);
    auto delegate = shell.launchedDelegate();
    // The cast is gated on the connection, and health becomes known only some time after the
    // launch. Triggering the row earlier could be refused.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return shell.health.status() == APIConnectionStatus::healthy; }));
    ShellTestBed::row(delegate->statusItem()->menu(), QStringLiteral("Cast Spell"))->trigger();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !pastes.isEmpty(); }));
    // Exactly one paste, carrying the automatic spell's identifier as its sticky hint.
    EXPECT_EQ(pastes, QStringList{QStringLiteral("basic sticky=qrb-auto")});
}
