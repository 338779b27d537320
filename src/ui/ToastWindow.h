#pragma once

#include "core/ToastKind.h"

#include <QWidget>

class QLabel;

// A short message in a small dark window just below and right of the pointer (clear of our
// panels in use), closing itself after a while. It never takes the keyboard focus from the application in front. Make
// it, call show(duration) at once on the main thread and keep no pointer: it deletes itself when closed.
class ToastWindow : public QWidget {
    Q_OBJECT
public:
    // `message` is shown as plain text: it may come from outside (spell names, backend answers).
    ToastWindow(const QString& message, ToastKind kind);

    // Shows the toast for `duration` seconds.
    void show(double duration);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeNearPointer();
    QList<QRect> panelsInUse() const;

    QLabel* m_messageLabel;
    QLabel* m_iconView;
};
