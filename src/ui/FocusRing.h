#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Shows where the keyboard focus is in a window whose controls draw themselves without a focus
// frame: a ring in the accent colour around the control that has the focus (in a list, around its
// current item), following it as it moves, grows or goes. It lies over the window's content and never takes the
// pointer.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Made a child of `window`, whose life it shares.
    explicit FocusRing(QWidget* window);

    // The control the ring surrounds; none while the focus is elsewhere.
    QWidget* target() const { return m_target; }

    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QWidget* m_window;
    QPointer<QWidget> m_target;
    // The target and its holders up to the window, whose moves move the ring.
    QList<QPointer<QWidget>> m_watched;
    QMetaObject::Connection m_currentItem;
};
