#pragma once

#include "popup/ChatTurn.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// One record of the conversation handed along with a hint: "type" and "content".
using HintHistoryRecord = QMap<QString, QString>;

// The instruction handed to a paste generation: a compact JSON object with "hint" and
// "sticky_hint" (each trimmed of spaces and tabs, present when not empty) and "hint_history"
// (the records as JSON text inside a string, present when there are any). None when the object
// would be empty, so a generation without an instruction sends no hint at all.
std::optional<QString> createHintJson(const std::optional<QString>& hint, const std::optional<QString>& stickyHint,
                                      const std::optional<QList<HintHistoryRecord>>& historyArray);

// The conversation so far: the selection the popup opened with, every answered turn's question
// and answer, and the question (with any partial answer) of a turn still streaming.
QList<HintHistoryRecord> buildHintHistory(const std::optional<QString>& initialUserSelection,
                                          const QList<ChatTurn>& turns);
