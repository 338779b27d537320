/*
 * Turns one capture into a backend request and feeds the answer back into the application. The
 * session is settled first, then the device identifier, the flattened metadata with the sticky
 * hint and the PNG bytes are gathered, and the API client is awaited. Of the inputs, only a
 * missing session ends the work early: an image that cannot be opened or a metadata value JSON
 * cannot hold is left out and the upload goes on. On success the returned session is stored before
 * the change is announced; an exception from the request ends in a log line and a toast.
 */
#include "CaptureUpload.h"

#include "SessionManager.h"

#include "core/AnalyticsManager.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/ToastPresenter.h"
#include "core/services/APIClient.h"
#include "core/services/APIError.h"
#include "core/services/JSONCoding.h"
#include "core/services/JSONError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// Whether JSON can carry every number in the value: Qt turns a NaN or an infinity into null
// without a word, in the conversion to JSON as in the writing.
bool holdsOnlyFiniteNumbers(const QVariant& value)
{
    // Maps, hashes and lists recurse, so one NaN nested inside them rejects the whole outer value,
    // while an empty container passes. Types without a case here, Qt's own JSON types among them,
    // count as finite.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), holdsOnlyFiniteNumbers);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.begin(), hash.end(), holdsOnlyFiniteNumbers);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), holdsOnlyFiniteNumbers);
    }
    default:
        return true;
    }
}

// Compact JSON of a record or a list, or none when JSON cannot carry one of its values.
std::optional<QString> compactJson(const QVariant& value)
{
    if (!holdsOnlyFiniteNumbers(value)) {
        return std::nullopt;
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    try {
        if (json.isObject()) {
            return QString::fromUtf8(JSONCoding::compact(json.toObject()));
        }
        // JSONCoding::compact takes an object, so a list is wrapped under a throwaway key just to
        // let a JSONError surface. That result is dropped and the bare array is written: a list of
        // 1 and 2 gives [1,2], not {"list":[1,2]}.
        JSONCoding::compact(QJsonObject{{QStringLiteral("list"), json}});
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    } catch (const JSONError&) {
        return std::nullopt;
    }
}

bool isRecordOrList(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonArray:
        return true;
    default:
        return false;
    }
}

} // namespace

CaptureUpload::CaptureUpload(const Collaborators& collaborators)
    : m_apiClient(collaborators.apiClient)
    , m_sessionManager(collaborators.sessionManager)
    , m_analytics(collaborators.analytics)
    , m_configManager(collaborators.configManager)
    , m_toasts(collaborators.toasts)
    , m_notifications(collaborators.notifications)
    , m_logger(collaborators.logger)
{
}

QMap<QString, QString> CaptureUpload::flattenMetadata(const QVariantMap& metadata)
{
    QMap<QString, QString> flat;
    for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry) {
        const QVariant& value = entry.value();
        // A type that isRecordOrList does not name goes through toString(), so its key stays even
        // when the text is empty. A record or list that fails compactJson loses its key, and the
        // other entries are kept.
        if (!isRecordOrList(value)) {
            flat.insert(entry.key(), value.toString());
        } else if (const std::optional<QString> json = compactJson(value)) {
            flat.insert(entry.key(), *json);
        }
    }
    return flat;
}

std::optional<QByteArray> CaptureUpload::readImage(const std::optional<QString>& path)
{
    if (!path) {
        QLOG(m_logger, LogLevel::warning, "processScreenshot(path:app:additionalMetadata:)",
             QStringLiteral("Processing screenshot context without a local path."));
        return std::nullopt;
    }
    // The suffix is what follows the last dot, compared without case: "a.b.PNG" is read, "a.jpeg"
    // gives none without a log line.
    if (QFileInfo(*path).suffix().toLower() != QLatin1String("png")) {
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        QLOG(m_logger, LogLevel::error, "processScreenshot(path:app:additionalMetadata:)",
             QStringLiteral("Failed to read image data from path ") + *path + QStringLiteral(": ") +
                 file.errorString());
        return std::nullopt;
    }
    // An empty PNG file gives an optional holding zero bytes, which is not the same as none.
    return file.readAll();
}

// The parameters are taken by value because the coroutine outlives the call: references to a
// caller's temporaries could dangle after the first suspension. This object and its collaborators
// must outlive the task too.
QCoro::Task<std::optional<QString>> CaptureUpload::processScreenshot(std::optional<QString> path,
                                                                     std::optional<RunningApplication>,
                                                                     QVariantMap additionalMetadata,
                                                                     std::optional<Session> session)
{
    if (!session) {
        session = m_sessionManager.currentSession();
    }
    if (!session) {
        QLOG(m_logger, LogLevel::error, "processScreenshot(path:app:additionalMetadata:)",
             QStringLiteral("Cannot process screenshot: No current session ID."));
        co_return std::nullopt;
    }
    const QString deviceId = m_analytics.getDeviceId();
    QMap<QString, QString> metadata = flattenMetadata(additionalMetadata);
    // Inserted after flattening, so an active hint replaces a "copy_hint" entry that came with the
    // caller's metadata.
    if (const std::optional<PromptOverride> hint = m_configManager.activeStickyHint()) {
        metadata.insert(QStringLiteral("copy_hint"), hint->copyPrompt);
    }
    const std::optional<QByteArray> imageData = readImage(path);

    try {
        // The session identifier was fixed before this suspension, so a change of current session
        // during the wait does not redirect the upload.
        const ScreenshotAnalysis analysis = co_await m_apiClient.analyzeScreenshot(
            imageData, deviceId, session->sessionId, metadata, path.value_or(QString()));
        QLOG(m_logger, LogLevel::info, "processScreenshot(path:app:additionalMetadata:)",
             QStringLiteral("Processed screenshot. Session updated from backend."));
        // Stored before posting, so that an observer reacting to the notification finds the new
        // session.
        m_sessionManager.updateSession(analysis.session);
        m_notifications.post(NotificationNames::sessionDidChange);
        co_return analysis.requestId;
    } catch (...) {
        QLOG(m_logger, LogLevel::error, "processScreenshot(path:app:additionalMetadata:)",
             QStringLiteral("Error processing screenshot: ") + printedForm(std::current_exception()));
        m_toasts.show(QStringLiteral("Failed to process screenshot. Please try again."), ToastKind::error, 5.0);
        co_return std::nullopt;
    }
}
