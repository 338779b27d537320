#include "QuorbellePaths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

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
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && QDir(runtimeDir).exists()) {
        return runtimeDir + QStringLiteral("/quorbelle");
    }
    return root() + QStringLiteral("/tmp");
}

bool makePrivateFolder(const QString& path, QString* error)
{
    std::filesystem::path folder(QFile::encodeName(path).toStdString());
    if (!folder.has_filename()) {
        folder = folder.parent_path(); // a trailing slash
    }
    // Made 0700 at once, so the folder is never open to others, not even for a moment.
    std::error_code code;
    std::filesystem::create_directories(folder.parent_path(), code);
    if (!code && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        code = std::error_code(errno, std::system_category());
    }
    if (code || !std::filesystem::is_directory(folder, code)) {
        if (error) {
            *error = code ? QString::fromStdString(code.message()) : QStringLiteral("Not a directory");
        }
        return false;
    }
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(path, QFile::permissions(path) & ownerOnly);
    return true;
}

} // namespace QuorbellePaths
