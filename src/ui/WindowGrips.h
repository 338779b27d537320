#pragma once

#include <QWidget>

// What a frame would give a frameless top-level window: its border resizes it, with the matching
// cursor, and a press on its background (where no control takes the press) moves it. Both are
// handed to the window manager, so they feel as its own frames do. It lies over the window's
// content, taking the pointer only on the border.
class WindowGrips : public QWidget {
    Q_OBJECT
public:
    // Made a child of `window`, whose life it shares.
    explicit WindowGrips(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void followWindow();
    // The directions the window's size limits leave free.
    Qt::Orientations resizable() const;
    Qt::Edges edgesAt(QPoint point) const;
    void startMove();

    QWidget* m_window;
};
