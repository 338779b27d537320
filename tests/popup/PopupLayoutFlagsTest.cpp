/*
 * Checks how the popup's two visibility flags are read from stored settings, separately for the
 * docked and the floating layout. Each test writes a settings file, opens it through UserDefaults
 * and loads both layouts from the same object, so a key read for the wrong layout shows up.
 */
#include "popup/PopupLayoutFlags.h"

#include "core/UserDefaults.h"

#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reuses one path for each call. Truncating drops what an earlier test stored there, and closing
// writes the buffered text out before UserDefaults is given the path.
UserDefaults defaultsWithFile(const char* content)
{
    const QString path = TestEnvironment::home() + QStringLiteral("/PopupLayout.conf");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    return UserDefaults(path);
}

} // namespace

TEST(PopupLayoutFlags, WithNothingStoredADockedPopupShowsOnlyTheClipboard)
{
    const UserDefaults defaults = defaultsWithFile("");
    const PopupLayoutFlags docked = PopupLayoutFlags::load(defaults, true);
    const PopupLayoutFlags floating = PopupLayoutFlags::load(defaults, false);
    EXPECT_TRUE(docked.showMagicClipboard);
    EXPECT_FALSE(docked.showSpells);
    EXPECT_FALSE(floating.showMagicClipboard);
    EXPECT_FALSE(floating.showSpells);
}

TEST(PopupLayoutFlags, EachLayoutReadsItsOwnKeysAndIgnoresValuesThatAreNoBooleans)
{
    // The docked clipboard flag holds "maybe", so it falls back to the docked default, true. The
    // other three values are the opposite of their defaults or confirm them, as with the floating
    // false.
    const UserDefaults defaults = defaultsWithFile("[General]\n"
                                                   "HintPopupShowMagicClipboardSnappedKey=maybe\n"
                                                   "HintPopupShowSpellsSnappedKey=true\n"
                                                   "HintPopupShowMagicClipboardUnsnappedKey=true\n"
                                                   "HintPopupShowSpellsUnsnappedKey=false\n");
    const PopupLayoutFlags docked = PopupLayoutFlags::load(defaults, true);
    const PopupLayoutFlags floating = PopupLayoutFlags::load(defaults, false);
    EXPECT_TRUE(docked.showMagicClipboard);
    EXPECT_TRUE(docked.showSpells);
    EXPECT_TRUE(floating.showMagicClipboard);
    EXPECT_FALSE(floating.showSpells);
}
