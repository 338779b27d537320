#include "PrivateFile.h"

#include <QFile>
#include <QSaveFile>

namespace PrivateFile {

bool writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk, file size limit) shows in write()'s count: with
    // Qt's buffer it is lost in the flush and commit() renames the truncated file into place.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && file.write(data) == data.size() &&
                         file.commit();
    if (!written && error) {
        *error = file.errorString();
    }
    return written; // an uncommitted QSaveFile removes its temporary file
}

} // namespace PrivateFile
