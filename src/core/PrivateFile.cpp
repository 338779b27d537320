#include "PrivateFile.h"

#include <QFile>
#include <QSaveFile>

namespace PrivateFile {

bool writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(data) == data.size() && file.commit();
    if (!written && error) {
        *error = file.errorString();
    }
    return written; // an uncommitted QSaveFile removes its temporary file
}

} // namespace PrivateFile
