/*
 * Checks the life of the link between the spell list's caster and the shell's cast. A launch with
 * the paste engine wires the caster, a launch without it leaves the caster unwired, and destroying
 * the delegate unwires it again.
 */
#include "ShellTestBed.h"

#include <gtest/gtest.h>

// The spell list casts through the shell's gated cast, and only once the shell can cast at all.
TEST(AppDelegateSpellCastTest, TheSpellListCastsThroughTheShellsCastOnceItExists)
{
    // Outlives each bed and delegate below, whose paste features append to it.
    QStringList pastes;
    {
        ShellTestBed shell(/*signedUp=*/true);
        ShellServices services = shell.services();
        // Set before the delegate receives the services, since the launch decides from them
        // whether to wire the caster.
        services.shortcutFeatures = ShellTestBed::spellCastFeatures(pastes);
        AppDelegate delegate(services, false, shell.timing);
        delegate.applicationDidFinishLaunching();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !delegate.isLaunchTaskPending(); }));
        ASSERT_TRUE(shell.spellCaster.isWired());
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return shell.health.status() == APIConnectionStatus::healthy; }));

        // True means only that the cast was accepted. The paste follows in the event loop and is
        // waited for.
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
        services.shortcutFeatures = ShellTestBed::spellCastFeatures(pastes);
        auto delegate = std::make_unique<AppDelegate>(services, false, shell.timing);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !delegate->isLaunchTaskPending(); }));
        ASSERT_TRUE(shell.spellCaster.isWired());
        // Destroyed while the bed still lives, so the caster can be examined afterwards. A caster
        // left wired would call into a delegate that is gone.
        delegate.reset();
        EXPECT_FALSE(shell.spellCaster.isWired());
    }
}
