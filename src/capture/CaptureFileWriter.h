#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Writes a capture into a new file of the captures folder: no capture ever replaces another.
// Safe on any thread.
namespace CaptureFileWriter {

// Makes the name of a file for a given copy number (0 first); see CaptureFileName.
using NameForCopy = std::function<QString(int copy)>;

// Claims the first free name (the plain one, then "-1", "-2", ...) directly inside `folder` as a
// new file only the owner may read and write, and writes `data` into it all at once. Answers
// the file's path; on failure nothing is left behind and `error` (when given) says why.
std::optional<QString> write(const QString& folder, const NameForCopy& name, const QByteArray& data,
                             QString* error = nullptr);

} // namespace CaptureFileWriter
