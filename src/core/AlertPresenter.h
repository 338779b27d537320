#pragma once

#include <QString>
#include <QStringList>

// Shows a modal alert and waits for the user's button. Services take one so tests can answer
// their alerts without a display.
class AlertPresenter {
public:
    struct Alert {
        QString messageText;
        QString informativeText;
        // Left to right as the user reads them; the first is the default.
        QStringList buttons{QStringLiteral("OK")};
        bool isWarning = false;
    };

    virtual ~AlertPresenter() = default;

    // Main thread only; returns once the alert is closed, with the index of the button pressed.
    virtual int runModal(const Alert& alert) = 0;
};
