#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The capture files in ~/.quorbelle/screenshots. The paths of a session's captures come from the
// backend, so they are outside input: every local file read on their word goes through here,
// which lets through only files inside the captures folder.
namespace CaptureFiles {

// The canonical path of `path` when it is absolute and, with every symbolic link and ".."
// resolved, names an existing file inside ~/.quorbelle/screenshots; none otherwise.
std::optional<QString> localFile(const QString& path);

// Whether `path` names an existing file that localFile does not let through: one that a reader
// refuses, where a path that names nothing is simply missing.
bool isOutside(const QString& path);

// The paths that localFile lets through, resolved, in their order; the others are left out.
QStringList localFiles(const QStringList& paths);

} // namespace CaptureFiles
