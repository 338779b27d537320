// The product-analytics events with a fixed property list, one operation each.
#include "AnalyticsManager.h"

#include <algorithm>

namespace {

// Without a value the key is left out altogether, while an empty string that was given is still
// sent. Events that use value_or(QString()) instead send the key with an empty string, so the two
// ways look different to whoever reads the events.
void insertWhenGiven(QJsonObject& properties, const QString& key, const std::optional<QString>& value)
{
    if (value) {
        properties.insert(key, *value);
    }
}

// `key` of `object` when it is there, under `as` in `properties`.
void copyWhenFound(QJsonObject& properties, const QString& as, const QJsonObject& object, const QString& key)
{
    // The test matters because value() of a missing key is undefined, and inserting an undefined
    // value into a QJsonObject removes the key that is already there. A key that is present with a
    // JSON null passes the test and is copied as null.
    if (object.contains(key)) {
        properties.insert(as, object.value(key));
    }
}

} // namespace

// The hint is present in each event, as an empty string when none was given. The target's details
// and the request identifier are left out when unknown, so a paste without a known target has no
// "target_" keys.
void AnalyticsManager::trackEnrichedPaste(const EnrichedPaste& paste)
{
    QJsonObject properties{
        {QStringLiteral("duration"), paste.duration},   {QStringLiteral("model"), paste.model.identifier()},
        {QStringLiteral("success"), paste.success},     {QStringLiteral("mode"), paste.mode},
        {QStringLiteral("cancelled"), paste.cancelled}, {QStringLiteral("hint"), paste.hint.value_or(QString())},
    };
    insertWhenGiven(properties, QStringLiteral("target_bundle_id"), paste.targetBundleId);
    insertWhenGiven(properties, QStringLiteral("target_app_name"), paste.targetAppName);
    insertWhenGiven(properties, QStringLiteral("target_window_title"), paste.targetWindowTitle);
    insertWhenGiven(properties, QStringLiteral("request_id"), paste.requestId);
    sendEvent(QStringLiteral("enriched_paste"), properties);
}

// All three texts are sent as they are, so an empty one appears as an empty string and not as a
// missing key.
void AnalyticsManager::trackPasteComplete(const QString& targetAppName, const QString& bundleId, const QString& method)
{
    sendEvent(QStringLiteral("paste_complete"), {
                                                    {QStringLiteral("target_app_name"), targetAppName},
                                                    {QStringLiteral("bundle_id"), bundleId},
                                                    {QStringLiteral("method"), method},
                                                });
}

// The e-mail address goes into a nested "$set" object, apart from the event's own properties.
// "device_id" is the caller's value; sendEvent adds "$device_id" from the cached identifier, and
// the code doesn't compare the two.
void AnalyticsManager::trackUserDeviceRegister(const QString& email, const QString& deviceId)
{
    sendEvent(QStringLiteral("user_device_register"),
              {
                  {QStringLiteral("$set"), QJsonObject{{QStringLiteral("email"), email}}},
                  {QStringLiteral("device_id"), deviceId},
              });
}

// A survey closed without an answer is still reported, with only the common properties that
// sendEvent adds.
void AnalyticsManager::trackSurveyCompleted(const std::optional<QString>& answer)
{
    QJsonObject properties;
    insertWhenGiven(properties, QStringLiteral("answer"), answer);
    sendEvent(QStringLiteral("survey_completed"), properties);
}

// The third flag is sent as the caller gives it and isn't worked out from the other two, so the
// caller has to keep them consistent.
void AnalyticsManager::trackPermissionsGranted(bool accessibilityGranted, bool screenRecordingGranted,
                                               bool allPermissionsGranted)
{
    sendEvent(QStringLiteral("permissions_granted"),
              {
                  {QStringLiteral("accessibility_granted"), accessibilityGranted},
                  {QStringLiteral("screen_recording_granted"), screenRecordingGranted},
                  {QStringLiteral("all_permissions_granted"), allPermissionsGranted},
              });
}

// An unknown application or window is sent as an empty string, so these keys are present in each
// event. The query is sent whole, without shortening.
void AnalyticsManager::trackAgenticQuery(const AgenticQuery& query)
{
    sendEvent(QStringLiteral("agentic_query"),
              {
                  {QStringLiteral("source"), query.source},
                  {QStringLiteral("mode"), query.mode},
                  {QStringLiteral("bundle_id"), query.bundleId.value_or(QString())},
                  {QStringLiteral("app_name"), query.appName.value_or(QString())},
                  {QStringLiteral("window_title"), query.windowTitle.value_or(QString())},
                  {QStringLiteral("query"), query.query},
                  {QStringLiteral("agent_request_id"), query.agentRequestId},
                  {QStringLiteral("web_search_enabled"), query.webSearchEnabled},
              });
}

// Follows trackAgenticQuery: unknown target details become empty strings, and the pasted text is
// sent whole. The agent request identifier is in both events, so a paste can be matched to its
// query when the caller passes the same one.
void AnalyticsManager::trackPasteToApp(const PasteToApp& paste)
{
    sendEvent(QStringLiteral("paste_to_app"),
              {
                  {QStringLiteral("source"), paste.source},
                  {QStringLiteral("mode"), paste.mode},
                  {QStringLiteral("bundle_id"), paste.bundleId.value_or(QString())},
                  {QStringLiteral("app_name"), paste.appName.value_or(QString())},
                  {QStringLiteral("window_title"), paste.windowTitle.value_or(QString())},
                  {QStringLiteral("paste_text"), paste.pasteText},
                  {QStringLiteral("agent_request_id"), paste.agentRequestId},
              });
}

// The running version stands in only when no current version is passed; an empty string that was
// passed is sent as it is.
void AnalyticsManager::trackUpdateUserAction(const QString& action, const QString& updateVersion,
                                             const std::optional<QString>& currentVersion)
{
    sendEvent(QStringLiteral("update_user_action"),
              {
                  {QStringLiteral("action"), action},
                  {QStringLiteral("update_version"), updateVersion},
                  {QStringLiteral("current_version"), currentVersion.value_or(m_settings.appVersion)},
              });
}

// Properties are added in layers, and a later layer replaces same-named entries of an earlier one:
// the fixed ones, the update version, the error, then the extra ones. The four common properties
// that sendEvent adds come last and win even over the extra ones.
void AnalyticsManager::trackUpdateTechnicalEvent(const QString& eventType, const std::optional<QString>& updateVersion,
                                                 const std::optional<ErrorInfo>& error,
                                                 const std::optional<QJsonObject>& extra)
{
    QJsonObject properties{
        {QStringLiteral("event_type"), eventType},
        {QStringLiteral("current_version"), m_settings.appVersion},
    };
    insertWhenGiven(properties, QStringLiteral("update_version"), updateVersion);
    // The three error keys appear together or not at all, so their absence means that no error was
    // reported.
    if (error) {
        properties.insert(QStringLiteral("error_description"), error->description);
        properties.insert(QStringLiteral("error_domain"), error->domain);
        properties.insert(QStringLiteral("error_code"), error->code);
    }
    // Must stay after the error block. With an error code of 3 and an extra "error_code" of 7, the
    // event carries 7.
    if (extra) {
        for (auto entry = extra->begin(); entry != extra->end(); ++entry) {
            properties.insert(entry.key(), entry.value());
        }
    }
    sendEvent(QStringLiteral("update_technical_event"), properties);
}

// Each section of the metadata is checked by itself, and one that is missing or of the wrong type
// is passed over without affecting the others. The event is sent even when nothing was found.
void AnalyticsManager::trackEnrichedCopy(const QJsonObject& metadata)
{
    QJsonObject properties;
    const QJsonValue performance = metadata.value(QStringLiteral("performance"));
    const QJsonObject timings = performance.toObject();
    // The timings count only when every entry is a number: a total of 2.5 beside a text entry
    // yields neither duration. An empty object passes the test, but then there is nothing to copy.
    if (performance.isObject() &&
        std::all_of(timings.begin(), timings.end(), [](const QJsonValue& value) { return value.isDouble(); })) {
        copyWhenFound(properties, QStringLiteral("processing_duration"), timings,
                      QStringLiteral("total_duration_seconds"));
        copyWhenFound(properties, QStringLiteral("llm_duration"), timings, QStringLiteral("llm_duration_seconds"));
    }
    const QJsonValue imageInfo = metadata.value(QStringLiteral("image_info"));
    // Only the section's own type is checked; width, height and size are copied with whatever JSON
    // type they have.
    if (imageInfo.isObject()) {
        copyWhenFound(properties, QStringLiteral("image_width"), imageInfo.toObject(), QStringLiteral("width"));
        copyWhenFound(properties, QStringLiteral("image_height"), imageInfo.toObject(), QStringLiteral("height"));
        copyWhenFound(properties, QStringLiteral("image_size_kb"), imageInfo.toObject(), QStringLiteral("size_kb"));
    }
    // Here the value's type is tested too, so a null or an object under this key is dropped
    // instead of being sent as the model.
    if (metadata.value(QStringLiteral("llm_used")).isString()) {
        copyWhenFound(properties, QStringLiteral("llm_model"), metadata, QStringLiteral("llm_used"));
    }
    // The window record uses the key names of WindowInfoKey; they are renamed here to the names
    // that the other events use for window, application and bundle.
    const QJsonValue windowInfo = metadata.value(QStringLiteral("window_info"));
    if (windowInfo.isObject()) {
        copyWhenFound(properties, QStringLiteral("window_title"), windowInfo.toObject(), QStringLiteral("windowTitle"));
        copyWhenFound(properties, QStringLiteral("app_name"), windowInfo.toObject(), QStringLiteral("appName"));
        copyWhenFound(properties, QStringLiteral("bundle_id"), windowInfo.toObject(),
                      QStringLiteral("bundleIdentifier"));
    }
    if (metadata.value(QStringLiteral("request_id")).isString()) {
        copyWhenFound(properties, QStringLiteral("request_id"), metadata, QStringLiteral("request_id"));
    }
    sendEvent(QStringLiteral("enriched_copy"), properties);
}
