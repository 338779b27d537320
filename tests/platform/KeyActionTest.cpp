/*
 * Checks, row by row, which copy and paste chords are chosen for the application identifier of the
 * target window, including when there is no identifier.
 */
#include "platform/KeyAction.h"

#include <gtest/gtest.h>

namespace {

// Stands for "send nothing"; an empty optional equals only another empty one, so such a row fails
// if any chord comes back.
const std::optional<KeyAction> kNoChord;
const Qt::KeyboardModifiers kControl = Qt::ControlModifier;
const Qt::KeyboardModifiers kControlShift = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

// A terminal hands Control+C to its program as an interrupt, and a terminal that binds nothing to
// Control+Shift+C or +V hands those on as Control+C and Control+V.
TEST(KeyAction, TerminalsGetNoCopyChordAndOnlyThePasteChordTheyTake)
{
    // One target application with the chords expected for it; an empty `identifier` means the
    // application is unknown.
    struct Case {
        std::optional<QString> identifier;
        std::optional<KeyAction> copy;
        std::optional<KeyAction> paste;
    };
    const auto chord = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return std::optional(KeyAction::named(key, modifiers));
    };
    // Unknown and ordinary applications get Control+C and Control+V. Letter case can matter:
    // "com.apple.terminal" is treated as an ordinary application, "com.apple.Terminal" as a
    // terminal. The xterm and rxvt rows get no chord at all, not even for pasting.
    const Case cases[] = {
        {QStringLiteral("org.example.Editor"), chord(Qt::Key_C, kControl), chord(Qt::Key_V, kControl)},
        {std::nullopt, chord(Qt::Key_C, kControl), chord(Qt::Key_V, kControl)},
        {QStringLiteral("com.apple.terminal"), chord(Qt::Key_C, kControl), chord(Qt::Key_V, kControl)},
        {QStringLiteral("org.gnome.Terminal"), kNoChord, chord(Qt::Key_V, kControlShift)},
        {QStringLiteral("com.apple.Terminal"), kNoChord, chord(Qt::Key_V, kControlShift)},
        {QStringLiteral("org.kde.konsole"), kNoChord, chord(Qt::Key_V, kControlShift)},
        {QStringLiteral("kitty"), kNoChord, chord(Qt::Key_V, kControlShift)},
        {QStringLiteral("st-256color"), kNoChord, chord(Qt::Key_V, kControlShift)},
        {QStringLiteral("debian-xterm"), kNoChord, kNoChord},
        {QStringLiteral("debian-uxterm"), kNoChord, kNoChord},
        {QStringLiteral("XTerm"), kNoChord, kNoChord},
        {QStringLiteral("UXTerm"), kNoChord, kNoChord},
        {QStringLiteral("URxvt"), kNoChord, kNoChord},
        {QStringLiteral("rxvt-unicode"), kNoChord, kNoChord},
    };
    for (const Case& c : cases) {
        // An empty identifier has no text to print, so a failure in that row is labelled "(none)".
        const std::string name = c.identifier.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(KeyAction::copyChord(c.identifier), c.copy) << name;
        EXPECT_EQ(KeyAction::pasteChord(c.identifier), c.paste) << name;
    }
}
