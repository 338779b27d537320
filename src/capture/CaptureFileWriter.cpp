#include "CaptureFileWriter.h"

#include "core/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMaximumCopies = 1000;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whether `path` names an entry directly inside `folder`, not elsewhere through a separator or a
// dot name.
bool liesDirectlyIn(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Creates the file at `path` when no file has that name (O_EXCL).
bool claim(const QString& path, QString* error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        return true;
    }
    if (error) {
        *error = file.errorString();
    }
    return false;
}

} // namespace

std::optional<QString> CaptureFileWriter::write(const QString& folder, const NameForCopy& name, const QByteArray& data,
                                                QString* error)
{
    const QDir directory(folder);
    for (int copy = 0; copy < kMaximumCopies; ++copy) {
        const QString path = directory.filePath(name(copy));
        if (!liesDirectlyIn(path, folder)) {
            if (error) {
                *error = QStringLiteral("The name leaves the captures folder: ") + path;
            }
            return std::nullopt;
        }
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            continue;
        }
        if (!claim(path, error)) {
            if (QFileInfo::exists(path)) {
                continue; // taken meanwhile by another copy
            }
            return std::nullopt;
        }
        // Replaces the claimed, still empty file with the full data (a rename over our own file only).
        if (!PrivateFile::writeAtomically(path, data, error)) {
            QFile::remove(path);
            return std::nullopt;
        }
        return path;
    }
    if (error) {
        *error = QStringLiteral("Every name for this capture is taken");
    }
    return std::nullopt;
}
