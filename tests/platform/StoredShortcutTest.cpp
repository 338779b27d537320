/*
 * Checks a shortcut kept as a Carbon key code and modifier mask: the text it is shown as, its
 * JSON, its Qt modifiers and whether it may be grabbed. The first test takes a table of bindings
 * through the conversions and back, with ShortcutKeyTable linking key codes and X keysyms in both
 * directions. The others give fromJson() malformed and unusual input, and isGrabbable()
 * combinations on both sides of its rule.
 */
#include "platform/StoredShortcut.h"
#include "platform/ShortcutKeyTable.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

TEST(StoredShortcutTest, TheDefaultsAndSuperAltReadAndRoundTrip)
{
    struct Case {
        int keyCode;
        int modifiers;
        const char* text;
        quint32 keysym;
    };
    // The mask is a sum of bits: 0x100 Ctrl, 0x200 Shift, 0x800 Alt, 0x1000 Super. So 0xA00 is
    // Alt+Shift and 0x1800 is Alt+Super.
    const Case cases[] = {
        {8, 0x800, "Alt+C", XK_c},
        {9, 0x800, "Alt+V", XK_v},
        {37, 0x800, "Alt+L", XK_l},
        {8, 0xA00, "Alt+Shift+C", XK_c},
        {1, 0x800, "Alt+S", XK_s},
        {45, 0x800, "Alt+N", XK_n},
        {13, 0x800, "Alt+W", XK_w},
        {34, 0x800, "Alt+I", XK_i},
        {3, 0x800, "Alt+F", XK_f},
        {7, 0x1800, "Alt+Super+X", XK_x},
        {18, 0xA00, "Alt+Shift+1", XK_1},
        {96, 0, "F5", XK_F5},
        {117, 0x100, "Ctrl+Delete", XK_Delete},
        {123, 0x300, "Ctrl+Shift+Left", XK_Left},
    };
    for (const Case& c : cases) {
        const StoredShortcut shortcut{c.keyCode, c.modifiers};
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortcut.displayText(), QString::fromLatin1(c.text));
        EXPECT_EQ(StoredShortcut::fromJson(shortcut.toJson()), shortcut);
        EXPECT_EQ(StoredShortcut::carbonMask(shortcut.modifiers()), c.modifiers);
        const auto key = ShortcutKeyTable::byCarbonKeyCode(c.keyCode);
        // Must end the test on failure, as the next line dereferences the key.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->keysym, c.keysym);
        EXPECT_EQ(ShortcutKeyTable::byKeysym(c.keysym)->carbonKeyCode, c.keyCode);
    }
    EXPECT_EQ(StoredShortcut({8, 0x800}).toJson(), QByteArray(R"({"carbonKeyCode":8,"carbonModifiers":2048})"));
    EXPECT_EQ(StoredShortcut({8, 0xA00}).modifiers(), Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(StoredShortcut({8, 0x1100}).modifiers(), Qt::ControlModifier | Qt::MetaModifier);
}

TEST(StoredShortcutTest, OnlyAnObjectOfTwoWholeNumbersIsABinding)
{
    for (const char* json :
         {"", "null", "[8, 2048]", R"({"carbonKeyCode":8})", R"({"carbonKeyCode":"8","carbonModifiers":2048})",
          R"({"carbonKeyCode":8.5,"carbonModifiers":2048})", R"({"carbonKeyCode":-1,"carbonModifiers":2048})",
          "{\"carbonKeyCode\":8,"}) {
        EXPECT_FALSE(StoredShortcut::fromJson(json)) << json;
    }
    // Member order and extra members do not matter, and a key without a name still makes a
    // binding, shown by its number.
    EXPECT_EQ(StoredShortcut::fromJson(R"({"carbonModifiers":2048,"carbonKeyCode":200,"extra":true})"),
              StoredShortcut({200, 0x800}));
    EXPECT_EQ(StoredShortcut({200, 0x800}).displayText(), QStringLiteral("Alt+Key 200"));
}

TEST(StoredShortcutTest, OnlyCtrlAltOrSuperCombinationsOrFunctionKeysAreGrabbable)
{
    EXPECT_TRUE(StoredShortcut({8, 0x800}).isGrabbable());
    EXPECT_TRUE(StoredShortcut({8, 0x100}).isGrabbable());
    EXPECT_TRUE(StoredShortcut({8, 0x1000}).isGrabbable());
    // In Carbon's key codes 122 is F1, which needs no modifier, and 49 below is the space bar, for
    // which Shift is not enough.
    EXPECT_TRUE(StoredShortcut({122, 0}).isGrabbable());
    EXPECT_FALSE(StoredShortcut({8, 0}).isGrabbable());
    EXPECT_FALSE(StoredShortcut({8, 0x200}).isGrabbable());
    EXPECT_FALSE(StoredShortcut({49, 0x200}).isGrabbable());
}
