#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The backend's date format: an internet date-time with a zone and whole seconds, such as
// 2025-03-01T14:05:09Z or 2025-03-01T15:05:09+01:00. Anything else (fractional seconds, no zone,
// a space for the "T") is rejected, as the backend's peers do.
namespace InternetDateTime {

std::optional<QDateTime> parse(const QString& text);

// In UTC with whole seconds, e.g. 2025-03-01T14:05:09Z.
QString format(const QDateTime& dateTime);

} // namespace InternetDateTime
