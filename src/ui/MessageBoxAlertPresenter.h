#pragma once

#include "core/AlertPresenter.h"

// Alerts as application-modal message boxes.
class MessageBoxAlertPresenter : public AlertPresenter {
public:
    int runModal(const Alert& alert) override;
};
