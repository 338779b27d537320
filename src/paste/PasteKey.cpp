/*
 * Spells application and window title as the two parts of a queue key, and splits a key's text
 * back.
 */
#include "PasteKey.h"

#include "core/Logger.h"

namespace {

const QString kUnknown = QStringLiteral("unknown");

// The first `count` characters, never cutting a character made of two UTF-16 units in half.
QString firstCharacters(const QString& text, qsizetype count)
{
    qsizetype end = 0;
    // Counts characters, while `end` counts UTF-16 units: two characters of "a😀b" end at unit 3.
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    }
    return text.left(end);
}

} // namespace

PasteKey PasteKey::make(const std::optional<QString>& bundleId, const std::optional<QString>& windowTitle)
{
    return PasteKey{bundleId.value_or(kUnknown), titlePartOf(windowTitle)};
}

QString PasteKey::titlePartOf(const std::optional<QString>& windowTitle)
{
    if (!windowTitle) {
        return kUnknown;
    }
    // Trimming comes before the cut, so leading blanks use up none of the length.
    return firstCharacters(windowTitle->trimmed(), kTitleLength);
}

std::pair<QString, QString> PasteKey::parsePasteKey(const QString& key, Logger& logger)
{
    const qsizetype separator = key.indexOf(QLatin1Char('_'));
    if (separator < 0) {
        QLOG(logger, LogLevel::warning, "parsePasteKey(_:)",
             QStringLiteral("Could not parse window title from key: ") + key);
        return {key, kUnknown};
    }
    // An identifier holding "_" is split early: "my_app_Doc" gives "my" and "app_Doc".
    return {key.left(separator), key.mid(separator + 1)};
}
