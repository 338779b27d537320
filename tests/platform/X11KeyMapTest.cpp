#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <xkbcommon/xkbcommon.h>

#include "platform/x11/X11KeyMap.h"

namespace {

// A keymap as the X server of a laptop compiles it: a 105-key keyboard, whose drawing has none
// of the laptop's volume, media, brightness, wireless, sleep or launch keys, with the symbols the
// keycodes of such keys carry.
class LaptopKeymap {
public:
    LaptopKeymap()
    {
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        m_keymap.reset(xkb_keymap_new_from_names(m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    bool isCompiled() const { return m_keymap != nullptr; }

    // The keycodes of the core keyboard, each with the symbols of all its groups and levels.
    QList<std::pair<KeyCode, QList<KeySym>>> keys() const
    {
        QList<std::pair<KeyCode, QList<KeySym>>> keys;
        const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap.get()), 255);
        for (xkb_keycode_t keycode = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(m_keymap.get()), 8);
             keycode <= last; ++keycode) {
            QList<KeySym> symbols;
            for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts_for_key(m_keymap.get(), keycode);
                 ++layout) {
                for (xkb_level_index_t level = 0;
                     level < xkb_keymap_num_levels_for_key(m_keymap.get(), keycode, layout); ++level) {
                    const xkb_keysym_t* found = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), keycode, layout, level, &found);
                    symbols.append(QList<KeySym>(found, found + count));
                }
            }
            keys.append({KeyCode(keycode), symbols});
        }
        return keys;
    }

private:
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> m_context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> m_keymap{nullptr, &xkb_keymap_unref};
};

} // namespace

// Lent, a key the laptop has would type a character when pressed while text is typed, and for
// good once the process is killed.
TEST(X11KeyMap, NoKeyOfALaptopIsLent)
{
    const LaptopKeymap keymap;
    ASSERT_TRUE(keymap.isCompiled());
    QStringList notSeen =
        QStringLiteral("XF86AudioMute XF86AudioLowerVolume XF86AudioRaiseVolume XF86AudioMicMute "
                       "XF86AudioNext XF86AudioPlay XF86AudioPrev XF86AudioStop "
                       "XF86MonBrightnessUp XF86MonBrightnessDown XF86KbdBrightnessUp XF86Display "
                       "XF86WLAN XF86Bluetooth XF86Sleep XF86PowerOff XF86Launch1 XF86LaunchA XF86Mail "
                       "XF86Calculator XF86TouchpadToggle XF86WebCam XF86Copy XF86Reload")
            .split(u' ');
    QStringList lent;
    qsizetype spare = 0;
    for (const auto& [keycode, symbols] : keymap.keys()) {
        const bool mayLend = X11KeyMap::mayLend(symbols, false);
        spare += mayLend ? 1 : 0;
        for (const KeySym keysym : symbols) {
            const QString name = QString::fromLatin1(XKeysymToString(keysym));
            notSeen.removeAll(name);
            if (mayLend) {
                lent << QStringLiteral("%1 (%2)").arg(keycode).arg(name);
            }
        }
    }
    EXPECT_EQ(notSeen.join(u' ').toStdString(), "") << "the keymap lacks laptop keys it should have";
    EXPECT_EQ(lent.join(u' ').toStdString(), "");
    EXPECT_GT(spare, 0) << "the keycodes without symbols are lent";
}

TEST(X11KeyMap, OnlyAKeyWithoutSymbolsThatIsNoModifierIsLent)
{
    struct Case {
        QList<KeySym> symbols;
        bool boundToModifier;
        bool lent;
    };
    const Case cases[] = {
        {{}, false, true},
        {{NoSymbol, NoSymbol}, false, true},
        {{}, true, false},
        {{NoSymbol, XK_Alt_L}, true, false},
        {{XK_a, XK_A}, false, false},
        {{0x1008ff11 /* XF86AudioLowerVolume */}, false, false},
        {{0x1004e01 /* 丁 lent before */}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11KeyMap::mayLend(c.symbols, c.boundToModifier), c.lent)
            << c.symbols.size() << " symbols, modifier " << c.boundToModifier;
    }
}
