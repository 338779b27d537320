#pragma once

#include "BackendTestBed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

inline QList<QJsonObject> sortedEvents(QList<QJsonObject> events)
{
    std::sort(events.begin(), events.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return QJsonDocument(a).toJson(QJsonDocument::Compact) < QJsonDocument(b).toJson(QJsonDocument::Compact);
    });
    return events;
}

// The events the FakeBackend received, each as its properties without the four every event
// carries, plus "event": its name. Events travel on separate requests, so their arrival order is not
// theirs: they come sorted, and tests check order in the log instead.
inline QList<QJsonObject> receivedUpdateEvents(const BackendTestBed& bed, qsizetype count)
{
    BackendTestBed::waitUntil([&] { return bed.analyticsEvents().size() >= count; });
    QList<QJsonObject> events;
    for (const FakeBackend::Request& request : bed.requestsTo("/capture/")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QJsonObject properties = body.value(QStringLiteral("properties")).toObject();
        for (const char* common : {"$lib", "$device_id", "platform", "app_version"}) {
            properties.remove(QLatin1String(common));
        }
        properties.insert(QStringLiteral("event"), body.value(QStringLiteral("event")));
        events << properties;
    }
    return sortedEvents(events);
}
