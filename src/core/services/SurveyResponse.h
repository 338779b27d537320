#pragma once

#include <QByteArray>
#include <QString>

// The backend's short answer to the onboarding survey.
struct SurveyResponse {
    QString status;
    QString message;

    // Both members are required strings; other members are ignored. Throws JSONError for a body
    // that is not JSON and DecodingError for a missing or mistyped member.
    static SurveyResponse fromJSON(const QByteArray& body);
};
