/*
 * Numbers the log levels by rising severity and maps each to its upper-case word.
 */
#pragma once

#include <QString>

enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

inline QString logLevelText(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("DEBUG");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    }
    /* Reached only by a value outside the enumerators. */
    return QString();
}
