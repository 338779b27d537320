#pragma once

#include <QMetaMethod>
#include <QObject>

// Where a window system announces that another window has become the active one.
class WindowActivations : public QObject {
    Q_OBJECT
public:
    bool isObserved() const { return isSignalConnected(QMetaMethod::fromSignal(&WindowActivations::windowActivated)); }

Q_SIGNALS:
    void windowActivated();
};
