#include "QuorbellePaths.h"

#include <QDir>
#include <QFile>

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

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace QuorbellePaths
