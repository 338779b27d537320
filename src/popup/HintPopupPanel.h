#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <functional>

// The popup's window as its controller drives it: shown beside the pointer, hidden on close,
// sized within limits and fitted to its content. Geometry is the frame's, in the toolkit's
// global coordinates.
class HintPopupPanel {
public:
    virtual ~HintPopupPanel() = default;

    virtual bool isVisible() const = 0;
    // The popup has the keyboard focus (it is this application's active window).
    virtual bool isActive() const = 0;
    // The control with the keyboard focus acts on Return itself, as a click: a button, or the
    // transcript with its links and buttons.
    virtual bool focusTakesReturn() const { return false; }
    // Shows it (on every desktop), raises it and gives it the keyboard focus.
    virtual void showAndActivate() = 0;
    virtual void hide() = 0;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect& frame) = 0;
    virtual QSize minimumSize() const = 0;
    virtual QSize maximumSize() const = 0;
    virtual void setSizeLimits(QSize minimum, QSize maximum) = 0;
    // The height its content needs at the current width, and the least height that still shows
    // all of it (each part at its smallest).
    virtual int contentHeight() = 0;
    virtual int contentMinimumHeight() = 0;

    // Called with the frame's size once the user has stopped resizing it.
    std::function<void(QSize)> onResizeEnded;
};
