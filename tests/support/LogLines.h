#pragma once

#include <QStringList>

// The position of the first log line holding `text`; -1 when none does. For checks of order.
inline qsizetype lineOf(const QStringList& lines, const QString& text)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            return i;
        }
    }
    return -1;
}

// The text of each log line after its "[LEVEL] [file:line] function: " prefix, led by the level:
// "INFO Feature notification scheduled: magic_copy".
inline QStringList logMessages(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        const qsizetype levelStart = line.indexOf(QLatin1Char('['));
        const qsizetype levelEnd = line.indexOf(QLatin1Char(']'), levelStart);
        const qsizetype text = line.indexOf(QStringLiteral(": "), line.indexOf(QStringLiteral("] "), levelEnd + 1));
        result << line.mid(levelStart + 1, levelEnd - levelStart - 1) + QStringLiteral(" ") + line.mid(text + 2);
    }
    return result;
}
