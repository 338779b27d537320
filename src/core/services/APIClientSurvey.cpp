// The onboarding survey: stored with the backend at the end of sign-up.
#include "APIClient.h"

#include "APICall.h"
#include "JSONCoding.h"

QCoro::Task<SurveyResponse> APIClient::submitOnboardingSurvey(QString deviceId, QString survey)
{
    // The caller decides by the answer's status text, so neither the HTTP status nor the
    // reachability monitor is consulted.
    const APICall call(*this, QStringLiteral("submitOnboardingSurvey(deviceId:survey:)"),
                       APICall::Reachability::unmarked);
    const QUrl url = call.url(QStringLiteral("/survey/onboarding/"), deviceId);
    const QByteArray json = JSONCoding::compact({{QStringLiteral("feedback"), survey}});
    const HTTPResponse response = co_await call.send(call.jsonRequest(url), "POST", json);
    co_return SurveyResponse::fromJSON(response.body);
}
