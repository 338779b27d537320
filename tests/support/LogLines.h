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
