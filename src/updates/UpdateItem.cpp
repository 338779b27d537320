/*
 * Renders an update error as a single text, adding the user info in QDebug's format when the map
 * is not empty.
 */
#include "UpdateItem.h"

#include <QDebug>

QString UpdateError::text() const
{
    QString result = QStringLiteral("Error Domain=") + domain + QStringLiteral(" Code=") + QString::number(code) +
                     QStringLiteral(" \"") + localizedDescription + QStringLiteral("\"");
    if (!userInfo.isEmpty()) {
        QString info;
        QDebug(&info).nospace().noquote() << userInfo;
        result += QStringLiteral(" UserInfo=") + info;
    }
    return result;
}
