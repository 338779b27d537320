#pragma once

#include "core/AlertPresenter.h"

#include <QList>

// Records the alerts a service shows and answers each with a chosen button at once.
class RecordingAlertPresenter : public AlertPresenter {
public:
    QList<Alert> alerts;
    int answer = 0;

    int runModal(const Alert& alert) override
    {
        alerts.append(alert);
        return answer;
    }
};
