#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The backend's date format: an internet date-time with a zone and whole seconds, such as
// 2025-03-01T14:05:09Z or 2025-03-01T15:05:09+01:00. Anything else (fractional seconds, no zone,
// a space for the "T", a trailing line break) is rejected, as the backend's peers do, and so is
// an instant whose UTC year is outside 1-9999, which `format` could not write.
namespace InternetDateTime {

std::optional<QDateTime> parse(const QString& text);

// In UTC with whole seconds, e.g. 2025-03-01T14:05:09Z; anything `parse` accepts comes back
// from `format` in a form `parse` accepts.
QString format(const QDateTime& dateTime);

} // namespace InternetDateTime
