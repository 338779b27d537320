#pragma once

#include <QString>

// How a flag reads in a log line: "true" or "false".
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
