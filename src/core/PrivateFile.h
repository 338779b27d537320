#pragma once

#include <QByteArray>
#include <QString>

// Files the application writes whole for the user (those in its dot-folder hold the user's text
// and the device identifier) are readable by the owner only (0600).
namespace PrivateFile {

// Replaces the file at `path` with `data` all at once (a temporary file renamed over it): a
// crash or a full disk leaves either the old content or the new one, never a truncated file.
// On failure `error` (when given) says why and the old file is untouched.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace PrivateFile
