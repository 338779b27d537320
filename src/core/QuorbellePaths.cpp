/*
 * Builds the application's paths as plain text and makes its folders private. The path functions
 * touch no files, except that runtime() checks whether the session's folder exists.
 * makePrivateFolder() makes the parents, then the folder itself, checks that a folder really
 * stands there and only then narrows its access.
 */
#include "QuorbellePaths.h"

#include "Logger.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorbellePaths {

QString root()
{
    return QDir::homePath() + QStringLiteral("/.quorbelle");
}

QString logs()
{
    return root() + QStringLiteral("/logs");
}

QString screenshots()
{
    return root() + QStringLiteral("/screenshots");
}

QString metadata()
{
    return root() + QStringLiteral("/metadata");
}

QString configFile()
{
    return root() + QStringLiteral("/config.json");
}

QString runtime()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value would move with the working directory, so it is passed over like an unset
    // one.
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && QDir(runtimeDir).exists()) {
        return runtimeDir + QStringLiteral("/quorbelle");
    }
    return root() + QStringLiteral("/tmp");
}

namespace {

// Only on a real folder of ours: chmod would follow a link to wherever it leads.
void takeAwayOthersAccess(const std::filesystem::path& folder, const QString& path, Logger* logger)
{
    // lstat describes the link itself; with stat the S_ISLNK test below could never be true.
    struct stat entry {};
    if (::lstat(folder.c_str(), &entry) != 0) {
        return;
    }
    QString why;
    if (S_ISLNK(entry.st_mode)) {
        why = QStringLiteral(" is a symbolic link, so the folder it leads to keeps its access as it is");
    } else if (entry.st_uid != ::geteuid()) {
        why = QStringLiteral(" belongs to another user, so its access is left as it is");
    } else {
        ::chmod(folder.c_str(), entry.st_mode & S_IRWXU);
        return;
    }
    if (logger) {
        QLOG(*logger, LogLevel::warning, "makePrivateFolder()", QStringLiteral("⚠️ ") + path + why);
    }
}

} // namespace

bool makePrivateFolder(const QString& path, QString* error, Logger* logger)
{
    std::filesystem::path folder(QFile::encodeName(path).toStdString());
    // Otherwise the parent of "a/logs/" would be "a/logs", and create_directories would make that
    // folder with the default access before mkdir could use 0700.
    if (!folder.has_filename()) {
        folder = folder.parent_path(); // a trailing slash
    }
    // Made 0700 at once, so the folder is never open to others, not even for a moment.
    std::error_code code;
    std::filesystem::create_directories(folder.parent_path(), code);
    if (!code && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        code = std::error_code(errno, std::system_category());
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the kind is checked. A
    // link to a folder passes.
    if (code || !std::filesystem::is_directory(folder, code)) {
        if (error) {
            *error = code ? QString::fromStdString(code.message()) : QStringLiteral("Not a directory");
        }
        return false;
    }
    // Matters for a folder that already stood: 0755 becomes 0700, and 0555 becomes 0500. The
    // result stays true even when the access could not be changed.
    takeAwayOthersAccess(folder, path, logger);
    return true;
}

} // namespace QuorbellePaths
