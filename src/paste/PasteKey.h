#pragma once

#include <QString>
#include <optional>
#include <utility>

class Logger;

// Where a queued result belongs: the application's identifier and the window's title, as the key
// of the result queue spells them. The two parts are kept apart because an application identifier
// may itself hold "_".
struct PasteKey {
    // The identifier unchanged, or "unknown".
    QString bundlePart;
    // The title trimmed and cut to its first kTitleLength characters; "unknown" without a title,
    // empty for a title of white space only.
    QString titlePart;

    static constexpr qsizetype kTitleLength = 200;

    static PasteKey make(const std::optional<QString>& bundleId, const std::optional<QString>& windowTitle);
    // A window title as the key spells it, so that titles can be compared with a key's.
    static QString titlePartOf(const std::optional<QString>& windowTitle);

    // bundle part + "_" + title part.
    QString text() const { return bundlePart + QLatin1Char('_') + titlePart; }

    // Splits a key at its first "_". A key without one is logged and gives the whole key and
    // "unknown".
    static std::pair<QString, QString> parsePasteKey(const QString& key, Logger& logger);
};
