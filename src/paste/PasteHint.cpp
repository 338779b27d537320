/*
 * Parses a paste's hint JSON, keeps what stands before the selection instruction, shortens it and
 * puts it on one line, in that order.
 */
#include "PasteHint.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kSelectionInstruction = QStringLiteral("Operate only on the selected text");

// Strips blanks and tabs only, so line breaks at the ends stay and become blanks later.
QString trimBlanksAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

std::optional<QString> extractHint(const QString& hintJson)
{
    // Broken JSON gives a null document, which ends as no hint.
    const QJsonDocument document = QJsonDocument::fromJson(hintJson.toUtf8());
    const QJsonValue value = document.isObject() ? document.object().value(QStringLiteral("hint")) : QJsonValue();
    if (!value.isString()) {
        return std::nullopt;
    }
    QString hint = value.toString();
    if (const qsizetype at = hint.indexOf(kSelectionInstruction); at >= 0) {
        hint = trimBlanksAndTabs(hint.left(at));
    }
    // 16 units stay whole; 17 become 8 plus "...", 11 in all.
    if (hint.size() > 16) {
        // Never half of a character made of two UTF-16 units.
        hint = hint.left(hint.at(7).isHighSurrogate() ? 9 : 8) + QStringLiteral("...");
    }
    // The pair goes first, or it would leave two blanks.
    hint.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    hint.replace(QLatin1Char('\r'), QLatin1Char(' '));
    hint.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return hint;
}
