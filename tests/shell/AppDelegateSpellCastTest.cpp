#include "ShellTestBed.h"

#include <gtest/gtest.h>

namespace {

// The paste features a spell cast needs, each paste recorded with its hint JSON.
ShortcutFeatures pasteFeatures(QStringList& pastes)
{
    ShortcutFeatures features;
    features.performEnrichedPaste = [&pastes](std::optional<QString> hintJson, QString mode, std::optional<QString>,
                                              std::optional<QStringList>) -> QCoro::Task<> {
        pastes << mode + QLatin1Char(' ') + hintJson.value_or(QStringLiteral("nil"));
        co_return;
    };
    features.createHintJson = [](std::optional<QString>, std::optional<QString> stickyHint) {
        return std::optional<QString>(QStringLiteral("sticky=") + stickyHint.value_or(QString()));
    };
    return features;
}

} // namespace

// The spell list casts through the shell's gated cast, and only once the shell can cast at all.
TEST(AppDelegateSpellCastTest, TheSpellListCastsThroughTheShellsCastOnceItExists)
{
    QStringList pastes;
    {
        ShellTestBed shell(/*signedUp=*/true);
        ShellServices services = shell.services();
        services.shortcutFeatures = pasteFeatures(pastes);
        AppDelegate delegate(services, false, shell.timing);
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !delegate.isLaunchTaskPending(); }));
        ASSERT_TRUE(shell.spellCaster.isWired());
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return shell.health.status() == APIConnectionStatus::healthy; }));

        EXPECT_TRUE(shell.spellCaster.cast(PromptOverride{QStringLiteral("Polite"), QString(), QString()}));
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !pastes.isEmpty(); }));
        EXPECT_EQ(pastes, QStringList{QStringLiteral("basic sticky=Polite")});
    }
    {
        // Without the paste engine there is nothing to cast with.
        ShellTestBed shell(/*signedUp=*/true);
        auto delegate = shell.launchedDelegate();
        EXPECT_FALSE(shell.spellCaster.isWired());
        EXPECT_FALSE(shell.spellCaster.cast(PromptOverride{QStringLiteral("Polite"), QString(), QString()}));
    }
    {
        ShellTestBed shell(/*signedUp=*/true);
        ShellServices services = shell.services();
        services.shortcutFeatures = pasteFeatures(pastes);
        auto delegate = std::make_unique<AppDelegate>(services, false, shell.timing);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !delegate->isLaunchTaskPending(); }));
        ASSERT_TRUE(shell.spellCaster.isWired());
        delegate.reset();
        EXPECT_FALSE(shell.spellCaster.isWired());
    }
}
