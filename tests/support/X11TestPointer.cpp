/*
 * Plays the mouse with XTEST events: each click or wheel turn first moves the pointer, then sends
 * button events at that place. XSync follows each step, so the server has handled it before the
 * next begins. Dragging also pauses in the event loop, so windows of this process can react on the
 * way.
 */
#include "X11TestPointer.h"

#include <QTest>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>

namespace {

constexpr unsigned int kLeftButton = 1;
constexpr unsigned int kMiddleButton = 2;
constexpr unsigned int kRightButton = 3;
// X reports wheel notches as presses of buttons 4 and 5.
constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kWheelDown = 5;

} // namespace

X11TestPointer::X11TestPointer()
    : m_display(XOpenDisplay(nullptr))
{
}

X11TestPointer::~X11TestPointer()
{
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void X11TestPointer::click(const QPoint& at)
{
    moveTo(at);
    pressAndRelease(kLeftButton);
}

void X11TestPointer::rightClick(const QPoint& at)
{
    moveTo(at);
    pressAndRelease(kRightButton);
}

void X11TestPointer::middleClick(const QPoint& at)
{
    moveTo(at);
    pressAndRelease(kMiddleButton);
}

void X11TestPointer::wheel(const QPoint& at, int notches)
{
    moveTo(at);
    // A count of -3 sends three notches up; 0 only moves the pointer.
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        pressAndRelease(notches > 0 ? kWheelDown : kWheelUp);
    }
}

void X11TestPointer::moveTo(const QPoint& at)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
    XSync(m_display, False);
}

void X11TestPointer::drag(const QPoint& from, const QPoint& to)
{
    constexpr int kSteps = 12;
    moveTo(from);
    QTest::qWait(50);
    setLeftButton(true);
    QTest::qWait(200);
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly on `to`: over 100 pixels
        // the first step is 8, the twelfth 100.
        moveTo(from + (to - from) * step / kSteps);
        QTest::qWait(20);
    }
    QTest::qWait(100);
    setLeftButton(false);
    QTest::qWait(100);
}

void X11TestPointer::setLeftButton(bool down)
{
    XTestFakeButtonEvent(m_display, kLeftButton, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void X11TestPointer::pressAndRelease(unsigned int button)
{
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
}

QList<unsigned> X11TestPointer::letGoOfAll()
{
    QList<unsigned> down;
    Window root = None;
    Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // The query also fails when the pointer is on another screen; the list is then empty and
    // nothing is released.
    if (!m_display ||
        !XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        return down;
    }
    for (unsigned button = 1; button <= 5; ++button) {
        // The masks of the five buttons are neighbouring bits, so button 3 is Button1Mask shifted
        // by 2.
        if (mask & (Button1Mask << (button - 1))) {
            XTestFakeButtonEvent(m_display, button, False, CurrentTime);
            down.append(button);
        }
    }
    XSync(m_display, False);
    return down;
}
