/*
 * Chooses the copy or paste chord by the terminal kind ApplicationTables reports; an absent
 * identifier is looked up as an empty string.
 */
#include "KeyAction.h"

#include "ApplicationTables.h"

using ApplicationTables::TerminalKind;

std::optional<KeyAction> KeyAction::copyChord(const std::optional<QString>& applicationIdentifier)
{
    if (ApplicationTables::terminalKind(applicationIdentifier.value_or(QString())) != TerminalKind::none) {
        return std::nullopt;
    }
    return named(Qt::Key_C, Qt::ControlModifier);
}

std::optional<KeyAction> KeyAction::pasteChord(const std::optional<QString>& applicationIdentifier)
{
    switch (ApplicationTables::terminalKind(applicationIdentifier.value_or(QString()))) {
    case TerminalKind::none:
        return named(Qt::Key_V, Qt::ControlModifier);
    case TerminalKind::pastesOnControlShiftV:
        return named(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    case TerminalKind::withoutPasteChord:
        return std::nullopt;
    }
    // The cases above return for each kind; without a default label a compiler can point out a
    // kind that has none.
    return std::nullopt;
}
