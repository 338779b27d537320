#include "StandinBackend.h"

#include "core/InternetDateTime.h"
#include "core/Session.h"
#include "core/VersionManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <optional>

using Response = FakeBackend::Response;
using namespace std::chrono_literals;

namespace {

const QByteArray api = "/api/v1";

Response json(const QJsonValue& value, int status = 200)
{
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return Response::json(status, body);
}

Response badRequest(const QString& why)
{
    return json(QJsonObject{{QStringLiteral("detail"), why}}, 400);
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString now()
{
    return InternetDateTime::format(QDateTime::currentDateTimeUtc());
}

// The fields of a multipart/form-data body, by name ("screenshot" holds the PNG bytes); none when
// the body is not multipart/form-data.
std::optional<QHash<QString, QByteArray>> formParts(const FakeBackend::Request& request)
{
    const auto list = request.formParts();
    if (!list) {
        return std::nullopt;
    }
    QHash<QString, QByteArray> parts;
    for (const FakeBackend::FormPart& part : *list) {
        parts.insert(QString::fromUtf8(part.name), part.value);
    }
    return parts;
}

Response badForm()
{
    return Response::text(400, "the body is not multipart/form-data");
}

Response dataLines(const QList<QJsonObject>& objects, const FakeBackend::Headers& headers = {})
{
    Response response;
    response.headers = headers;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")));
    for (const QJsonObject& object : objects) {
        response.chunks.append({"data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n", 150ms});
    }
    return response;
}

} // namespace

StandinBackend::StandinBackend(FakeBackend& server)
{
    server.setRecording(false);
    server.setFallback([this](const FakeBackend::Request& request) { return answer(request); });
}

Response StandinBackend::answer(const FakeBackend::Request& request)
{
    const QByteArray path = request.path();
    const QString tail = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QByteArray method = request.method;
    if (method == "POST" && path == "/capture/") {
        return json(QJsonObject{{QStringLiteral("status"), 1}});
    }
    if (method == "GET" && path == "/updates/appcast.xml") {
        return updateFeed(request);
    }
    if (!path.startsWith(api)) {
        return Response::text(404, "not found");
    }
    const QByteArray route = path.mid(api.size());
    if (method == "POST" && route == "/auth/check-device") {
        return checkDevice(body);
    }
    if (method == "POST" && route == "/auth/register") {
        return registerDevice(body);
    }
    if (method == "GET" && route.startsWith("/config/user/")) {
        return fetchConfig(tail);
    }
    if (method == "PUT" && route == "/config/user") {
        return updateConfig(body);
    }
    if (method == "POST" && route.startsWith("/survey/onboarding/")) {
        return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                {QStringLiteral("message"), QStringLiteral("Survey saved")}});
    }
    if (method == "POST" && route == "/sessions") {
        return createSession(body);
    }
    if (method == "POST" && route == "/analysis/screenshot") {
        const auto parts = formParts(request);
        return parts ? analyzeScreenshot(*parts) : badForm();
    }
    if (method == "GET" && route == "/spells/") {
        return fetchSpells(QUrlQuery(QString::fromUtf8(request.query()))
                               .queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded));
    }
    if (method == "POST" && route == "/spells") {
        return pushSpell(body);
    }
    if (method == "POST" && route == "/predict/paste") {
        return predict();
    }
    if (method == "POST" && route == "/agent/chat") {
        const auto parts = formParts(request);
        return parts ? agentChat(*parts) : badForm();
    }
    return Response::text(404, "not found");
}

Response StandinBackend::updateFeed(const FakeBackend::Request& request)
{
    // The running version only, so a check finds nothing newer. Its archive is never fetched.
    const QByteArray version = VersionManager::shared().currentVersion().toUtf8();
    const QByteArray host = request.header("Host");
    const QByteArray signature = QByteArray(64, '\0').toBase64();
    const QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<rss version=\"2.0\" xmlns:quorbelle=\"https://quorbelle.app/xml-namespaces/update\">\n"
                            "<channel><title>Quorbelle (stand-in)</title>\n"
                            "<item><title>Version " +
                            version +
                            "</title>"
                            "<pubDate>" +
                            QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toUtf8() +
                            "</pubDate>"
                            "<description><![CDATA[<p>The version you are running.</p>]]></description>"
                            "<quorbelle:version>" +
                            version +
                            "</quorbelle:version>"
                            "<quorbelle:shortVersionString>" +
                            version +
                            "</quorbelle:shortVersionString>"
                            "<quorbelle:edSignature>" +
                            signature +
                            "</quorbelle:edSignature>"
                            "<enclosure url=\"http://" +
                            host + "/updates/quorbelle-" + version +
                            ".tar.gz\" length=\"1\" "
                            "type=\"application/gzip\"/></item>\n</channel></rss>\n";
    Response response = Response::text(200, feed);
    response.headers = {{"Content-Type", "application/rss+xml"}};
    return response;
}

Response StandinBackend::checkDevice(const QJsonObject& body)
{
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    const auto registered = m_emails.constFind(deviceId);
    if (registered == m_emails.constEnd()) {
        return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("unregistered")}});
    }
    return json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")}, {QStringLiteral("email"), *registered}});
}

Response StandinBackend::registerDevice(const QJsonObject& body)
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    if (!email.contains(QLatin1Char('@')) || deviceId.isEmpty()) {
        return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("rejected")},
                                {QStringLiteral("message"), QStringLiteral("Enter a valid e-mail address.")}});
    }
    m_emails.insert(deviceId, email);
    return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                            {QStringLiteral("message"), QStringLiteral("Device registered")}});
}

Response StandinBackend::fetchConfig(const QString& deviceId)
{
    const auto config = m_configs.constFind(deviceId);
    if (config == m_configs.constEnd()) {
        return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No configuration for this device")}}, 404);
    }
    return json(*config);
}

Response StandinBackend::updateConfig(const QJsonObject& body)
{
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    if (deviceId.isEmpty()) {
        return badRequest(QStringLiteral("device_id is required"));
    }
    QJsonObject config = body;
    config.remove(QStringLiteral("device_id"));
    m_configs.insert(deviceId, config);
    return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
}

QJsonObject& StandinBackend::session(const QString& sessionId)
{
    auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end()) {
        const Session fresh{sessionId, std::nullopt, QDateTime::currentDateTimeUtc(), 0, {}};
        found = m_sessions.insert(sessionId, fresh.toJson());
    }
    return *found;
}

Response StandinBackend::createSession(const QJsonObject& body)
{
    if (body.value(QStringLiteral("device_id")).toString().isEmpty()) {
        return badRequest(QStringLiteral("device_id is required"));
    }
    return json(session(newIdentifier()));
}

Response StandinBackend::analyzeScreenshot(const QHash<QString, QByteArray>& parts)
{
    const QString sessionId = QString::fromUtf8(parts.value(QStringLiteral("session_id")));
    if (sessionId.isEmpty()) {
        return badRequest(QStringLiteral("session_id is required"));
    }
    QJsonObject& analysed = session(sessionId);
    analysed.insert(QStringLiteral("screenshot_count"),
                    analysed.value(QStringLiteral("screenshot_count")).toInteger() + 1);
    const QString path = QString::fromUtf8(parts.value(QStringLiteral("path")));
    if (!path.isEmpty()) {
        QJsonArray paths = analysed.value(QStringLiteral("content_paths")).toArray();
        paths.append(path);
        analysed.insert(QStringLiteral("content_paths"), paths);
    }
    return json(QJsonObject{{QStringLiteral("session"), analysed}, {QStringLiteral("request_id"), newIdentifier()}});
}

Response StandinBackend::fetchSpells(const QString& deviceId)
{
    QJsonArray spells;
    for (const QJsonObject& spell : m_spells.value(deviceId)) {
        spells.append(QJsonObject{{QStringLiteral("name"), spell.value(QStringLiteral("name"))},
                                  {QStringLiteral("is_active"), spell.value(QStringLiteral("is_active"))},
                                  {QStringLiteral("updated_at"), spell.value(QStringLiteral("updated_at"))}});
    }
    return json(spells);
}

Response StandinBackend::pushSpell(const QJsonObject& body)
{
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    if (deviceId.isEmpty() || !body.value(QStringLiteral("name")).isString()) {
        return badRequest(QStringLiteral("device_id and name are required"));
    }
    QJsonObject spell = body;
    spell.insert(QStringLiteral("is_active"), body.value(QStringLiteral("is_active")).toBool());
    spell.insert(QStringLiteral("updated_at"), now());
    m_spells[deviceId].append(spell);
    return json(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
}

Response StandinBackend::predict()
{
    return dataLines({QJsonObject{{QStringLiteral("text"), QStringLiteral("Hello from the ")}},
                      QJsonObject{{QStringLiteral("text"), QStringLiteral("stand-in backend.")}}});
}

Response StandinBackend::agentChat(const QHash<QString, QByteArray>& parts)
{
    const QString message = QString::fromUtf8(parts.value(QStringLiteral("message")));
    QList<QJsonObject> lines{QJsonObject{{QStringLiteral("thinking"), QStringLiteral("Reading your message...")}}};
    // Like the real backend, a Write answer brings the text to paste along: without it the popup
    // offers to paste and then has nothing to paste.
    if (parts.value(QStringLiteral("mode")) == "write") {
        lines << QJsonObject{{QStringLiteral("paste"),
                              QString(QStringLiteral("A draft from the stand-in backend for: ") + message)}}
              << QJsonObject{{QStringLiteral("result"), QStringLiteral("Here is a draft. Press Enter to paste it.")}};
    } else {
        lines << QJsonObject{
            {QStringLiteral("result"), QString(QStringLiteral("The stand-in backend received: ") + message)}};
    }
    return dataLines(lines, {{"X-Request-ID", newIdentifier().toUtf8()}});
}
