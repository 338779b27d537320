#pragma once

#include <QString>
#include <Qt>
#include <optional>

// One key press for the front application: either a character (one grapheme cluster, typed
// whatever the keyboard layout) or a named key with modifiers, such as Return, Shift+Tab or the
// copy chord. Control stands where other systems use Command.
struct KeyAction {
    // The cluster to type; empty for a named key.
    QString text;
    // Qt::Key_unknown for a character; otherwise Qt::Key_Return, Qt::Key_Tab or a letter key.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    static KeyAction character(const QString& cluster) { return {cluster, Qt::Key_unknown, Qt::NoModifier}; }
    static KeyAction named(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return {QString(), key, modifiers};
    }
    // The chord that makes the application with this identifier copy its selection: Control+C;
    // none in a terminal, which hands Control+C to the program running in it as an interrupt, and
    // Control+Shift+C too where it binds no copy to it. A terminal's highlighted text is in the
    // primary selection anyway.
    static std::optional<KeyAction> copyChord(const std::optional<QString>& applicationIdentifier);
    // The chord that makes it paste: Control+V, Control+Shift+V in a terminal, none in a terminal
    // that binds no paste to Control+Shift+V and hands it to the running program.
    static std::optional<KeyAction> pasteChord(const std::optional<QString>& applicationIdentifier);

    bool isCharacter() const { return key == Qt::Key_unknown; }

    friend bool operator==(const KeyAction& a, const KeyAction& b)
    {
        return a.text == b.text && a.key == b.key && a.modifiers == b.modifiers;
    }
};
