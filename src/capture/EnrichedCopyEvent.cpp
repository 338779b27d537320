/*
 * Builds the analytics properties as JSON, where a missing capture path still gets a value but
 * other absent fields get no key.
 */
#include "EnrichedCopyEvent.h"

QJsonObject EnrichedCopyEvent::properties() const
{
    QJsonObject properties{
        {QStringLiteral("performance"), QJsonObject{{QStringLiteral("total_duration_seconds"), totalDurationSeconds}}},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("type"), type},
        {QStringLiteral("window_info"), QJsonObject::fromVariantMap(windowInfo)},
        {QStringLiteral("local_path"), localPath.value_or(QStringLiteral("save_failed"))},
    };
    // Left out entirely when absent, so a reader can tell no selection from an empty one.
    if (selectedText) {
        properties.insert(QStringLiteral("selected_text"), *selectedText);
    }
    if (requestId) {
        properties.insert(QStringLiteral("request_id"), *requestId);
    }
    return properties;
}
