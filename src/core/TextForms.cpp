/*
 * Formats dates and doubles as text in one fixed form.
 */
#include "TextForms.h"

#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace TextForms {

QString dateText(const QDateTime& dateTime)
{
    // The suffix is fixed text, true only because the time is converted to UTC first.
    return dateTime.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" +0000");
}

QString decimalText(double value)
{
    // Non-finite values leave early, or the last step would make "inf.0" of them.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Fixed notation without a precision is the shortest round-trip form in plain digits.
    char buffer[400];
    // The longest results, such as 5e-324 with its 324 decimals, fit in 400 characters, so the
    // error code is not checked.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace TextForms
