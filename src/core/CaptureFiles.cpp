/*
 * Decides which capture paths may be read by comparing canonical paths, so links and ".." are
 * resolved before the test.
 */
#include "CaptureFiles.h"

#include "QuorbellePaths.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> CaptureFiles::localFile(const QString& path)
{
    if (!QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    const QString folder = QFileInfo(QuorbellePaths::screenshots()).canonicalFilePath();
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The added slash keeps out
    // siblings: "screenshots-old/a.png" starts with the folder's name but not with "screenshots/".
    if (folder.isEmpty() || resolved.isEmpty() || !file.isFile() || !resolved.startsWith(folder + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return resolved;
}

bool CaptureFiles::isOutside(const QString& path)
{
    // exists follows links, so a link to a vanished target counts as missing, not as outside.
    return !localFile(path) && QFileInfo::exists(path);
}

QStringList CaptureFiles::localFiles(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        if (const std::optional<QString> file = localFile(path)) {
            files << *file;
        }
    }
    return files;
}
