#pragma once

#include <QString>

class Logger;

// The application's dot-folder in the user's home and the private folders inside it. Paths are
// computed on every call from the current home folder, so tests with their own HOME see theirs.
namespace QuorbellePaths {

QString root();        // ~/.quorbelle
QString logs();        // ~/.quorbelle/logs
QString screenshots(); // ~/.quorbelle/screenshots
QString metadata();    // ~/.quorbelle/metadata
QString configFile();  // ~/.quorbelle/config.json
// Short-lived private files (page hand-offs, the single-instance lock and socket):
// $XDG_RUNTIME_DIR/quorbelle, else ~/.quorbelle/tmp. Not made here.
QString runtime();

// Creates `path` with its missing parents and takes away every access but the owner's (a new
// folder is 0700): the folders hold logs, captures and the device's configuration. Owner bits
// are never added, so a folder the user made read-only stays so. A symbolic link, or a folder of
// another user, is left as it is (and `logger`, when given, says so): the folder a link leads to
// is the user's choice, perhaps one shared with others. Returns whether it exists; on failure
// `error` (when given) says why.
bool makePrivateFolder(const QString& path, QString* error = nullptr, Logger* logger = nullptr);

} // namespace QuorbellePaths
