#pragma once

#include "core/services/LineSplitter.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <variant>

// Reads the HTML host channel's bytes as they arrive: each line is one JSON object. A line that
// is not one, or that is longer than the limit, comes out as the reason it was dropped; the
// lines after it are read as usual. A line that never ends holds no more than the limit.
class HtmlHostLineReader {
public:
    using Line = std::variant<QJsonObject, QString>;

    static constexpr qsizetype kLineLimit = 64 * 1024 * 1024;

    explicit HtmlHostLineReader(qsizetype lineLimit = kLineLimit);

    // The lines that `bytes` completes, in order: a message, or why the line was dropped.
    QList<Line> read(QByteArrayView bytes);

private:
    LineSplitter m_splitter;
};
