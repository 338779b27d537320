#pragma once

#include <QString>

// The names of capture files: "<session>_<kind>_<timestamp>.<extension>". The session
// identifier comes from the backend, so it is made safe for a file name: every byte outside
// [A-Za-z0-9_-] is percent-encoded and the identifier is cut (never inside an escape) so the
// name stays within the file system's 255 bytes, with room for the temporary name of an atomic
// write (7 bytes more).
namespace CaptureFileName {

constexpr int kMaximumBytes = 255 - 7;

// `kind` is "text" or "screenshot"; `extension` is without the dot. A `copy` above zero is added
// before the extension as "-<copy>", for a name that is taken already.
QString make(const QString& sessionId, const QString& kind, const QString& timestamp, const QString& extension,
             int copy = 0);

} // namespace CaptureFileName
