#include "QuorbellePaths.h"

#include <QDir>
#include <QFile>
#include <filesystem>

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

bool makePrivateFolder(const QString& path, QString* error)
{
    std::error_code code;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder, code);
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
