#pragma once

#include <QDateTime>
#include <QString>

// How dates and stored numbers appear in log lines, the statistics text and identifiers.
namespace TextForms {

// In UTC: "2023-11-14 22:13:20 +0000".
QString dateText(const QDateTime& dateTime);

// The shortest decimal that reads back as the same double, never in exponent form and always with
// a decimal point: 1700000000 gives "1700000000.0", 1700000000.25 gives "1700000000.25".
QString decimalText(double value);

} // namespace TextForms
