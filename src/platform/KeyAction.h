#pragma once

#include <QString>
#include <Qt>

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
    // Control+C, and Control+Shift+C in terminals, where Control+C interrupts.
    static KeyAction copyChord(bool inTerminal) { return named(Qt::Key_C, chordModifiers(inTerminal)); }
    // Control+V, and Control+Shift+V in terminals.
    static KeyAction pasteChord(bool inTerminal) { return named(Qt::Key_V, chordModifiers(inTerminal)); }

    bool isCharacter() const { return key == Qt::Key_unknown; }

    friend bool operator==(const KeyAction& a, const KeyAction& b)
    {
        return a.text == b.text && a.key == b.key && a.modifiers == b.modifiers;
    }

private:
    static Qt::KeyboardModifiers chordModifiers(bool inTerminal)
    {
        return inTerminal ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::KeyboardModifiers(Qt::ControlModifier);
    }
};
