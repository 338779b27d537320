#pragma once

#include <QSet>
#include <QString>
#include <optional>

// Applications some features treat specially, by their identifier (RunningApplication's
// bundleIdentifier). Each table holds the identifiers of other desktops beside this desktop's
// counterparts; all are matched exactly, letter case included.
namespace ApplicationTables {

// Whether an application is a terminal, where Control+C interrupts the running program instead
// of copying, and how it takes the paste chord.
enum class TerminalKind {
    none,
    pastesOnControlShiftV,
    // Binds nothing to Control+Shift+V and hands it to the running program as Control+V; pastes
    // only the highlighted text, on a middle click (xterm, rxvt-unicode).
    withoutPasteChord,
};
TerminalKind terminalKind(const QString& identifier);

// Spreadsheet applications whose cell selections copy as HTML tables.
const QSet<QString>& spreadsheetIdentifiers();

// File managers, whose "selected text" is a file selection and is never read.
const QSet<QString>& selectedTextExcludedIdentifiers();

// Where generated text must never go: the system's notification prompts and, on Linux,
// authentication dialogs, passphrase prompts and screen lockers.
const QSet<QString>& pasteBlockedIdentifiers();

// Applications that insert a typed character arriving as text (one beyond the 16-bit range, on
// this desktop) at once, ahead of the typed keys before it that they still hold: LibreOffice.
// Terminals and GTK, Qt and Chromium fields take such text in the order typed.
const QSet<QString>& textAheadOfKeysIdentifiers();

// For a browser of this desktop, the identifier its counterpart has in the browser table; absent
// for everything else (the browser table's own identifiers included).
std::optional<QString> browserCounterpart(const QString& identifier);

} // namespace ApplicationTables
