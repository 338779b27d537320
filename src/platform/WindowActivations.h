#pragma once

#include <QObject>

// Where a window system announces that another window has become the active one.
class WindowActivations : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void windowActivated();
};
