#pragma once

#include <QList>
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
    // Moves the pointer; with the button held (between press and release) it drags.
    void moveTo(const QPoint& at);
    // Drags with the left button from `from` to `to` in small steps, letting the event loop run
    // between them: the press reaches the window under the pointer, which may hand the drag to the
    // window manager (a move or a resize), before the pointer moves.
    void drag(const QPoint& from, const QPoint& to);
    // Positive notches scroll down, negative up.
    void wheel(const QPoint& at, int notches);
    // Lets go of every button that is down on the server; the numbers of those that were.
    QList<unsigned> letGoOfAll();

private:
    void pressAndRelease(unsigned int button);
    void setLeftButton(bool down);

    _XDisplay* m_display;
};
