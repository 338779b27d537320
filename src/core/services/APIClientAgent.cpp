// The hint popup's agent chat: one turn's request and its streamed answer.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "HTTPResponse.h"
#include "LineStreamReader.h"
#include "MultipartBody.h"
#include "SelectedContextPaths.h"
#include "core/VersionManager.h"

namespace {

const QString agentChatStreamLogName =
    QStringLiteral("agentChatStream(deviceId:sessionId:message:windowInfo:screenshot:selectedContextPaths:"
                   "requestId:mode:stickyHint:webSearchEnabled:selectedText:onChunk:)");

// An optional field that is unset gets no part at all, while one set to an empty text still gets
// an empty part.
void appendTextParts(MultipartBody& body, const AgentChatRequest& request)
{
    body.appendText(QStringLiteral("device_id"), request.deviceId);
    body.appendText(QStringLiteral("session_id"), request.sessionId);
    body.appendText(QStringLiteral("message"), request.message);
    body.appendText(QStringLiteral("mode"), rawValue(request.mode));
    body.appendText(QStringLiteral("version"), VersionManager::shared().currentVersion());
    const auto appendGiven = [&body](const QString& name, const std::optional<QString>& value) {
        if (value) {
            body.appendText(name, *value);
        }
    };
    appendGiven(QStringLiteral("window_info"), request.windowInfo);
    appendGiven(QStringLiteral("request_id"), request.requestId);
    appendGiven(QStringLiteral("sticky_hint"), request.stickyHint);
    // Tests whether a choice was made, not what it is: false is sent as "false", and only an unset
    // value leaves the part out.
    if (request.webSearchEnabled) {
        body.appendText(QStringLiteral("search_enabled"),
                        *request.webSearchEnabled ? QStringLiteral("true") : QStringLiteral("false"));
    }
    appendGiven(QStringLiteral("selected_text"), request.selectedText);
}

// Every data line counts, whether or not its payload is JSON; other lines are passed over.
QCoro::Task<> handleLine(const PayloadConsumer& onChunk, qint64& chunks, QByteArray line)
{
    const std::optional<QByteArray> payload = LineStreamReader::dataPayload(line);
    if (!payload) {
        co_return;
    }
    // Counted after the consumer has finished, so a chunk whose consumer throws is not included.
    co_await onChunk(QString::fromUtf8(*payload));
    ++chunks;
}

} // namespace

// The head of the answer settles the reachability mark and the request id before any line reaches
// `onChunk`. A failure while the body is being read therefore leaves the backend marked reachable,
// and the id is lost with the exception.
QCoro::Task<QString> APIClient::agentChatStream(AgentChatRequest request, PayloadConsumer onChunk, std::stop_token stop)
{
    const APICall call(*this, agentChatStreamLogName);
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: agentChatStream – deviceId: ") + request.deviceId +
                                  QStringLiteral(", sessionId: ") + request.sessionId);
    // Formed before the body, so a missing backend address fails the call before a screenshot is
    // copied into a part.
    const QUrl url = call.url(QStringLiteral("/agent/chat"));
    MultipartBody body;
    appendTextParts(body, request);
    if (request.selectedContextPaths) {
        appendSelectedContextPaths(body, *request.selectedContextPaths, call);
    }
    if (request.screenshot) {
        body.appendScreenshot(*request.screenshot);
        call.log(LogLevel::debug, QStringLiteral("📤 Screenshot size: ") + QString::number(request.screenshot->size()) +
                                      QStringLiteral(" bytes"));
    }
    // The content type names the boundary between the parts, so it has to come from the same
    // `body` that finish() closes.
    const QByteArray contentType = body.contentType();
    // Uses the long time-out, 120 seconds by default instead of 60, because the answer waits on
    // generation.
    const StreamRequest streamRequest{call.request(url, requestTimeout(), contentType), "POST", body.finish()};
    call.log(LogLevel::debug,
             QStringLiteral("📤 Starting agent chat stream request: POST ") + url.toString(QUrl::FullyEncoded));

    LineStreamReader reader(streamRequest, call, std::move(stop));
    // Nothing is caught here: what head() throws goes to the caller unchanged and skips the marks
    // below.
    const std::optional<int> status = co_await reader.head();
    call.log(LogLevel::debug, QStringLiteral("⏱️ First byte in: ") + QString::number(call.elapsedMilliseconds()) +
                                  QStringLiteral("ms"));
    if (!status) {
        call.markUnhealthy();
        call.log(LogLevel::error, QStringLiteral("❌ Invalid response type for agent chat stream"));
        throw APIError::invalidResponse();
    }
    // Any code from 200 to 299 passes, so 204 is read on and 500 is not. The error thrown is the
    // same as for a non-HTTP answer; only the log line tells the two apart.
    if (!HTTPResponse::isSuccess(*status)) {
        call.markUnhealthy();
        call.log(LogLevel::error, QStringLiteral("❌ Agent chat returned status: ") + QString::number(*status));
        throw APIError::invalidResponse();
    }
    call.markHealthy();
    const QString requestId = QString::fromUtf8(reader.header("X-Request-ID"));
    call.log(LogLevel::debug, QStringLiteral("📥 Agent chat request-id: ") + requestId);

    qint64 chunks = 0;
    // Captures by reference: `onChunk` and `chunks` live in this coroutine's frame, which lasts
    // until readLines() has been awaited. The line itself is moved into handleLine()'s own frame,
    // so it stays valid while the consumer is suspended.
    const LineStreamReader::LineConsumer consumeLine = [&](QByteArray line) {
        return handleLine(onChunk, chunks, std::move(line));
    };
    co_await reader.readLines(consumeLine);
    // An answer without a single data line also ends here, with 0 chunks, and counts as a success.
    call.log(LogLevel::debug, QStringLiteral("✅ Agent chat stream finished – chunks: ") + QString::number(chunks) +
                                  QStringLiteral(" – ") + QString::number(call.elapsedMilliseconds()) +
                                  QStringLiteral("ms"));
    co_return requestId;
}
