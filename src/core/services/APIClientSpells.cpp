// The spell list and the upload of locally written prompt overrides as spells.
#include "APIClient.h"

#include "APICall.h"
#include "APIError.h"
#include "JSONCoding.h"
#include "core/DecodingError.h"

#include <QJsonArray>

// Two nested try blocks share the failures: the inner one turns a DecodingError into an APIError
// carrying its detail text, and the outer one marks, logs and rethrows whatever leaves the body,
// including that converted error.
QCoro::Task<QList<SpellSummary>> APIClient::fetchSpellSummaries(QString deviceId)
{
    APICall call(*this, QStringLiteral("fetchSpellSummaries(deviceId:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: fetchSpellSummaries - deviceId: ") + deviceId);
    const QUrl url = call.url(QStringLiteral("/spells/"), {{QStringLiteral("device_id"), deviceId}});
    call.logRequest("GET", url);
    try {
        const HTTPResponse response = co_await call.send(call.request(url, requestTimeout()), "GET");
        call.logResponseTime();
        call.requireStatus200(response);
        call.markHealthy();
        // A 200 with no body means no spells. It has to be handled before parsing, because an
        // empty text is not valid JSON and would end as a failure.
        if (response.body.isEmpty()) {
            call.log(LogLevel::debug, QStringLiteral("📥 Empty response data - returning empty array"));
            co_return QList<SpellSummary>();
        }
        call.logResponseData(response.body);
        try {
            const QList<SpellSummary> spells = SpellSummary::listFromJson(JSONCoding::parseValue(response.body));
            call.log(LogLevel::debug, QStringLiteral("✅ Successfully decoded ") + QString::number(spells.size()) +
                                          QStringLiteral(" spell summaries"));
            co_return spells;
        } catch (const DecodingError& error) {
            // Only a DecodingError is handled here; any other exception passes straight to the
            // outer handler. The body is still at hand at this point, so it is logged here.
            call.markUnhealthy();
            call.log(LogLevel::error, QStringLiteral("=== Spell Summaries Decoding Error Details ==="));
            call.log(LogLevel::error, QStringLiteral("Error type: DecodingError"));
            if (JSONCoding::isValidUTF8(response.body)) {
                call.log(LogLevel::error, QStringLiteral("\nResponse data:"));
                call.log(LogLevel::error, QString::fromUtf8(response.body));
            }
            call.log(LogLevel::error, QStringLiteral("\nDetailed error:"));
            call.log(LogLevel::error, error.detailMessage());
            // Thrown from inside a handler, this goes to the enclosing catch block, which marks
            // the backend unhealthy again and adds the elapsed time to the log.
            throw APIError::decodingError(error.detailMessage());
        }
    } catch (...) {
        call.markUnhealthy();
        call.logFailure(QStringLiteral("❌ API Error after "), std::current_exception());
        throw;
    }
}

// Posts the spells one after another in list order and stops at the first failure, with nothing
// rolled back. If the second of three fails, the first has already been accepted and the third is
// not sent. A caller that retries with the same list sends the first one again.
QCoro::Task<> APIClient::pushSpellsToBackend(QString deviceId, QList<PromptOverride> spells)
{
    APICall call(*this, QStringLiteral("pushSpellsToBackend(deviceId:spells:)"));
    call.log(LogLevel::debug, QStringLiteral("📡 API Call: pushSpellsToBackend - deviceId: ") + deviceId +
                                  QStringLiteral(", spells count: ") + QString::number(spells.size()));
    for (const PromptOverride& spell : spells) {
        // Captures the current spell by reference, so it may only be used within this pass of the
        // loop.
        const auto failed = [&](const QString& why) {
            call.log(LogLevel::error,
                     QStringLiteral("❌ Failed to push spell '") + spell.name + QStringLiteral("': ") + why);
        };
        const QUrl url = call.url(QStringLiteral("/spells"));
        call.logRequest("POST", url);
        // Declared ahead of the try because the checks after it still need the response.
        QByteArray body;
        HTTPResponse response;
        try {
            // The override's pastePrompt becomes the spell's content. Each spell goes out with no
            // targets and inactive, whatever the override holds besides its name and prompt.
            body = JSONCoding::compact({{QStringLiteral("device_id"), deviceId},
                                        {QStringLiteral("name"), spell.name},
                                        {QStringLiteral("content"), spell.pastePrompt},
                                        {QStringLiteral("targets"), QJsonArray()},
                                        {QStringLiteral("is_active"), false}});
            call.logRequestBody(body);
            response = co_await call.send(call.jsonRequest(url), "POST", body);
        } catch (...) {
            // Not the backend's doing: no reachability mark.
            failed(printedForm(std::current_exception()));
            throw;
        }
        // Has to come before the status is read below, as *response.status needs a value. Unlike
        // an exception from send, an answer without a status does mark the backend unhealthy.
        if (!response.status) {
            call.markUnhealthy();
            call.log(LogLevel::error, QStringLiteral("❌ Invalid response type received for spell: ") + spell.name);
            const APIError error = APIError::invalidResponse();
            failed(error.printed());
            throw error;
        }
        call.log(LogLevel::debug, QStringLiteral("📥 Response status for spell '") + spell.name + QStringLiteral("': ") +
                                      QString::number(*response.status));
        // Only 200 is accepted, so even a 201 stops the push.
        if (*response.status != 200) {
            call.markUnhealthy();
            // The failure is logged twice in two forms: first the bare number, such as 500, and
            // further down the printed error, serverError("Server returned 500").
            failed(QString::number(*response.status));
            if (JSONCoding::isValidUTF8(response.body)) {
                call.log(LogLevel::error, QStringLiteral("Response data: ") + QString::fromUtf8(response.body));
            }
            const APIError error = APIError::serverError(*response.status);
            failed(error.printed());
            throw error;
        }
        call.logResponseData(response.body);
        call.log(LogLevel::debug, QStringLiteral("✅ Successfully pushed spell: ") + spell.name);
    }
    // The healthy mark waits until the loop has ended, so a push that breaks off halfway never
    // sets it, even if earlier spells got their 200. An empty list comes straight here without a
    // request.
    call.markHealthy();
    call.log(LogLevel::debug, QStringLiteral("✅ Successfully pushed all ") + QString::number(spells.size()) +
                                  QStringLiteral(" spells in ") + QString::number(call.elapsedMilliseconds()) +
                                  QStringLiteral("ms"));
}
