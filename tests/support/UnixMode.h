#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

// The permission bits of a file or folder, e.g. 0600, for checks that private files stay private.
inline int unixMode(const QString& path)
{
    return int(std::filesystem::status(QFile::encodeName(path).toStdString()).permissions() &
               std::filesystem::perms::mask);
}
