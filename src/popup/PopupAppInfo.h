#pragma once

#include <QString>
#include <optional>

// What the popup knows of an application it serves: its shown name, its identifier and, for a
// browser, the address it shows (empty when the browser's address could not be read).
struct PopupAppInfo {
    std::optional<QString> name;
    std::optional<QString> bundleId;
    std::optional<QString> url;

    bool operator==(const PopupAppInfo&) const = default;
};

// Whether answers for this application go in as a table: a known spreadsheet application, or a
// browser on a document of the web spreadsheet service whose address holds `spreadsheetURLPrefix`.
bool isSpreadsheetApp(const PopupAppInfo& app, const QString& spreadsheetURLPrefix);

// The warning shown when the last answer was made for another application (or another site)
// than the one the popup now serves; none in the chat modes, before any answer, or when it is
// still the same place.
std::optional<QString> regenerateWarning(const QString& mode, bool lastTurnHasResponse,
                                         const PopupAppInfo& lastGenerated, const PopupAppInfo& current);
