#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// Components tell each other about state changes by named notifications (NotificationNames.h).
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    // Posts from any thread. Each handler runs in its context object's thread: at once when that
    // is the posting thread, queued otherwise.
    void post(const QString& name, const QVariantMap& userInfo = {});

    // The handler is dropped when `context` is destroyed (or when the returned connection is).
    QMetaObject::Connection observe(const QString& name, QObject* context, Handler handler);

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};
