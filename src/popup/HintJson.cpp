/*
 * Builds the JSON text that carries a hint, and the conversation records that go into it.
 * buildHintHistory flattens chat turns into type and content pairs; createHintJson trims the
 * hints, leaves out what is empty and writes the rest. The history is written as JSON twice, first
 * by itself and then as a string value, so its reader has to parse that string again.
 */
#include "popup/HintJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Line breaks are part of what the user wrote; only the padding of spaces and tabs goes.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    const auto isPadding = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    // For text that is all padding, start reaches end, the second loop does not run and the result
    // is empty, which createHintJson then leaves out.
    while (start < end && isPadding(text[start])) {
        ++start;
    }
    while (end > start && isPadding(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

QJsonArray historyJson(const QList<HintHistoryRecord>& records)
{
    QJsonArray array;
    for (const HintHistoryRecord& record : records) {
        QJsonObject object;
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            object.insert(it.key(), it.value());
        }
        array.append(object);
    }
    return array;
}

HintHistoryRecord record(const QString& type, const QString& content)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("content"), content}};
}

} // namespace

std::optional<QString> createHintJson(const std::optional<QString>& hint, const std::optional<QString>& stickyHint,
                                      const std::optional<QList<HintHistoryRecord>>& historyArray)
{
    QJsonObject hintObject;
    if (hint) {
        const QString trimmed = trimmedOfSpacesAndTabs(*hint);
        if (!trimmed.isEmpty()) {
            hintObject.insert(QStringLiteral("hint"), trimmed);
        }
    }
    if (stickyHint) {
        const QString trimmed = trimmedOfSpacesAndTabs(*stickyHint);
        if (!trimmed.isEmpty()) {
            hintObject.insert(QStringLiteral("sticky_hint"), trimmed);
        }
    }
    if (historyArray && !historyArray->isEmpty()) {
        // One record of type hint with content A becomes the string
        // [{"content":"A","type":"hint"}], whose quotes are escaped in the outer object.
        const QByteArray history = QJsonDocument(historyJson(*historyArray)).toJson(QJsonDocument::Compact);
        hintObject.insert(QStringLiteral("hint_history"), QString::fromUtf8(history));
    }
    if (hintObject.isEmpty()) {
        return std::nullopt;
    }
    return QString::fromUtf8(QJsonDocument(hintObject).toJson(QJsonDocument::Compact));
}

QList<HintHistoryRecord> buildHintHistory(const std::optional<QString>& initialUserSelection,
                                          const QList<ChatTurn>& turns)
{
    QList<HintHistoryRecord> records;
    if (initialUserSelection && !initialUserSelection->isEmpty()) {
        records.append(record(QStringLiteral("selection"), *initialUserSelection));
    }
    for (const ChatTurn& turn : turns) {
        // A question goes in only together with its answer here; a finished turn without a
        // response adds nothing.
        if (!turn.isStreaming && turn.response) {
            records.append(record(QStringLiteral("hint"), turn.query));
            records.append(record(QStringLiteral("response"), *turn.response));
        }
    }
    // The loop above passed over streaming turns, so this question is not added twice. Only the
    // last turn is looked at, which also keeps the records in conversation order.
    if (!turns.isEmpty() && turns.last().isStreaming) {
        records.append(record(QStringLiteral("hint"), turns.last().query));
        if (turns.last().hasResponse()) {
            records.append(record(QStringLiteral("response"), *turns.last().response));
        }
    }
    return records;
}
