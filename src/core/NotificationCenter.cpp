/*
 * Sends all notifications through one Qt signal; each observer's lambda compares the name itself,
 * so a post reaches every connection but runs only the matching handlers.
 */
#include "NotificationCenter.h"

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    Q_EMIT posted(name, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context, Handler handler)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString& posted, const QVariantMap& userInfo) {
                       if (posted == name) {
                           handler(userInfo);
                       }
                   });
}
