// The streamed prediction of the enriched paste and the line framing it is read with.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "HTTPResponse.h"
#include "LineStreamReader.h"
#include "MultipartBody.h"
#include "SelectedContextPaths.h"
#include "core/Logger.h"
#include "core/VersionManager.h"

#include <QJsonDocument>

namespace {

const QString processStreamLogName = QStringLiteral("processStream(request:onChunk:)");
const QString predictStreamLogName =
    QStringLiteral("predictStream(deviceId:sessionId:windowInfo:screenshot:hint:selectedText:prompt_override:"
                   "currentClipboard:mode:selectedContextPaths:onChunk:)");

// One line of the answer: a data line whose payload is a JSON object goes to the consumer, every
// other line is passed over. Lines can be long (images), so the debug texts are only made when
// they will be written.
QCoro::Task<> handleLine(const APICall& call, const ChunkConsumer& onChunk, qint64& chunks, QByteArray line)
{
    const bool verbose = call.client().logger().isVerbose();
    if (verbose) {
        call.log(LogLevel::debug, QStringLiteral("📥 Received line: ") + QString::fromUtf8(line));
    }
    // No payload means the line carries no data, which is normal in a stream and not an error.
    const std::optional<QByteArray> payload = LineStreamReader::dataPayload(line);
    if (!payload) {
        if (verbose) {
            call.log(LogLevel::debug, QStringLiteral("⏭️ Skipping non-data line"));
            call.log(LogLevel::debug, QStringLiteral("📥 Received line: ") + QString::fromUtf8(line) +
                                          QStringLiteral(", first 6 chars: ") + QString::fromUtf8(line.left(6)));
        }
        co_return;
    }
    if (verbose) {
        call.log(LogLevel::debug, QStringLiteral("📦 Processing JSON string: ") + QString::fromUtf8(*payload));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*payload, &error);
    // A payload that is not JSON, such as [DONE], or one that is valid but not an object, such as
    // [1], is dropped without an error or a log line and is not counted. One odd line therefore
    // does not end the stream.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        co_return;
    }
    if (verbose) {
        call.log(LogLevel::debug,
                 QStringLiteral("🔍 Parsed JSON: ") + QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    }
    // The consumer is awaited before the line counts as handled, so chunks holds only the objects
    // it has finished with. An exception from the consumer leaves this coroutine before the count
    // goes up.
    co_await onChunk(document.object());
    ++chunks;
}

} // namespace

// Works in two stages: the head is awaited and its status judged, and only then are lines read and
// passed through handleLine to the consumer. It is usable with any prepared StreamRequest, and
// predictStream ends by calling it.
QCoro::Task<> APIClient::processStream(StreamRequest request, ChunkConsumer onChunk, std::stop_token stop)
{
    // Makes its own APICall under its own log name, so a prediction writes its log under two
    // names: this one for the transfer and predictStreamLogName for the form. Neither function
    // calls markHealthy or markUnhealthy.
    const APICall call(*this, processStreamLogName, APICall::Reachability::unmarked);
    const QUrl url = request.request.url();
    call.log(LogLevel::debug, QStringLiteral("📡 Processing stream from: ") +
                                  (url.isEmpty() ? QStringLiteral("unknown URL") : url.toString(QUrl::FullyEncoded)));
    qint64 chunks = 0;
    LineStreamReader reader(request, call, std::move(stop));
    // Awaited before readLines so that the body of a refused answer never reaches the consumer.
    const std::optional<int> status = co_await reader.head();
    if (!status) {
        call.log(LogLevel::error, QStringLiteral("❌ Invalid response type received"));
        throw APIError::invalidResponse();
    }
    call.log(LogLevel::debug, QStringLiteral("📥 Stream response status: ") + QString::number(*status));
    // A refused status throws the same invalidResponse as a missing one, so the caller cannot tell
    // a 500 from an answer without a status; only the log shows the number.
    if (!HTTPResponse::isSuccess(*status)) {
        call.log(LogLevel::error, QStringLiteral("❌ Stream request failed with status: ") + QString::number(*status));
        throw APIError::invalidResponse();
    }
    // Captures call, onChunk and chunks by reference. They live in this coroutine's frame, which
    // stays suspended until readLines has finished, so they outlive each handleLine task. The line
    // itself is moved into that task, because it must survive the task's own suspensions.
    const LineStreamReader::LineConsumer consumeLine = [&](QByteArray line) {
        return handleLine(call, onChunk, chunks, std::move(line));
    };
    // Returns once the reader has no more lines to give; an exception from the reader or the
    // consumer skips the completion log and goes to the caller.
    co_await reader.readLines(consumeLine);
    call.log(LogLevel::debug, QStringLiteral("✅ Stream processing complete - received ") + QString::number(chunks) +
                                  QStringLiteral(" chunks in ") + QString::number(call.elapsedMilliseconds()) +
                                  QStringLiteral("ms"));
}

// Builds the multipart form for the prediction and leaves the transfer to processStream. There is
// no catch here, so errors from the stream reach the caller unchanged and the closing log line
// appears only on success.
QCoro::Task<> APIClient::predictStream(PredictionRequest request, ChunkConsumer onChunk, std::stop_token stop)
{
    const APICall call(*this, predictStreamLogName, APICall::Reachability::unmarked);
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: predictStream - deviceId: ") + request.deviceId +
                                  QStringLiteral(", sessionId: ") + request.sessionId);
    if (request.hint) {
        call.log(LogLevel::debug, QStringLiteral("📤 With hint: ") + *request.hint);
    }
    // Only the presence of an override is logged, whereas the hint above is logged in full.
    if (request.prompt_override) {
        call.log(LogLevel::debug, QStringLiteral("📤 Using prompt override"));
    }
    const QUrl url = call.url(QStringLiteral("/predict/paste"));
    call.logRequest("POST", url);

    MultipartBody body;
    body.appendText(QStringLiteral("device_id"), request.deviceId);
    body.appendText(QStringLiteral("session_id"), request.sessionId);
    body.appendText(QStringLiteral("window_info"), request.windowInfo);
    call.log(LogLevel::debug, QStringLiteral("📤 Window info: ") + request.windowInfo);
    body.appendScreenshot(request.screenshot);
    call.log(LogLevel::debug, QStringLiteral("📤 Screenshot size: ") + QString::number(request.screenshot.size()) +
                                  QStringLiteral(" bytes"));
    // From here on an optional field that is not set is left out of the form, so the backend can
    // tell "not given" from "given but empty": a hint that is present but empty is still sent.
    if (request.hint) {
        body.appendText(QStringLiteral("hint"), *request.hint);
    }
    if (request.selectedContextPaths) {
        appendSelectedContextPaths(body, *request.selectedContextPaths, call);
    }
    if (request.selectedText) {
        body.appendText(QStringLiteral("selected_text"), *request.selectedText);
    }
    if (request.currentClipboard) {
        body.appendText(QStringLiteral("current_clipboard"), *request.currentClipboard);
        call.log(LogLevel::debug, QStringLiteral("📤 Current clipboard: ") +
                                      QString::number(request.currentClipboard->size()) +
                                      QStringLiteral(" characters"));
    }
    if (request.prompt_override) {
        body.appendText(QStringLiteral("prompt_override"), *request.prompt_override);
    }
    // Form fields are text, so the flag is sent as the word true.
    body.appendText(QStringLiteral("stream"), QStringLiteral("true"));
    body.appendText(QStringLiteral("mode"), request.mode);
    body.appendText(QStringLiteral("version"), VersionManager::shared().currentVersion());

    // Named rather than a temporary of the co_await: GCC 12 mishandles such temporaries.
    StreamRequest streamRequest{call.request(url, requestTimeout(), body.contentType()), "POST", body.finish()};
    // The request, the consumer and the stop token are moved into processStream and must not be
    // used after this line. url and call are not moved, and call still serves the closing log
    // line.
    co_await processStream(std::move(streamRequest), std::move(onChunk), std::move(stop));
    call.log(LogLevel::debug, QStringLiteral("✅ Stream completed after ") +
                                  QString::number(call.elapsedMilliseconds()) + QStringLiteral("ms"));
}
