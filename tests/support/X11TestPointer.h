#pragma once

#include <QPoint>

struct _XDisplay;

// Plays the user's mouse on the test display, through a connection of its own: clicks and wheel
// notches at points of the screen (device pixels).
class X11TestPointer {
public:
    X11TestPointer();
    ~X11TestPointer();
    X11TestPointer(const X11TestPointer&) = delete;
    X11TestPointer& operator=(const X11TestPointer&) = delete;

    void click(const QPoint& at);
    void rightClick(const QPoint& at);
    void middleClick(const QPoint& at);
    // Moves the pointer without pressing anything (hovering).
    void moveTo(const QPoint& at);
    // Positive notches scroll down, negative up.
    void wheel(const QPoint& at, int notches);

private:
    void pressAndRelease(unsigned int button);

    _XDisplay* m_display;
};
