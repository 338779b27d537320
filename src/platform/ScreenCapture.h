#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>

// Images of what is on screen. `imageOptions` are the capture service's quality options; an
// implementation that has one resolution only ignores them.
class ScreenCapture {
public:
    // The production screen capture of this desktop session.
    static ScreenCapture& shared();

    virtual ~ScreenCapture() = default;

    // The content of one window (from the window list) as its own pixels, without the windows that
    // cover it and without its frame; absent when it cannot be captured.
    virtual std::optional<QImage> captureWindow(qint64 windowNumber, const QRect& bounds, int imageOptions) = 0;

    // A rectangle of the screen as the user sees it, every on-screen window included.
    virtual std::optional<QImage> captureRect(const QRect& rect, int imageOptions) = 0;

    // A rectangle of the screen as one window (from the window list) shows it, from the window's
    // own pixels: the windows above it, ours included, are not in it, and what of the rectangle
    // lies off the window is transparent. Absent when the window cannot be captured.
    virtual std::optional<QImage> captureWindowRect(qint64 windowNumber, const QRect& rect, int imageOptions) = 0;

    // Captures of this window follow one another until endWindowCaptures() (the frames of a
    // scrolled capture, with our own windows over it meanwhile): an implementation may keep the
    // window's own image up to date all that time.
    virtual void beginWindowCaptures(qint64 windowNumber) { Q_UNUSED(windowNumber); }
    virtual void endWindowCaptures() {}

    // A capture of this window (from the window list), of that size, is about to be asked for (its
    // shortcut is held down): an implementation may make ready meanwhile what it will need, such as
    // the memory and the window's own image.
    virtual void prepareCapture(qint64 windowNumber, const QSize& size)
    {
        Q_UNUSED(windowNumber);
        Q_UNUSED(size);
    }
};
