#pragma once

#include "platform/ScreenCapture.h"

#include <QColor>
#include <QList>
#include <functional>

// Hands out solid images of the requested size and records every request.
class FakeScreenCapture : public ScreenCapture {
public:
    struct Request {
        qint64 windowNumber = -1; // -1 for a rectangle of the screen
        QRect rect;               // the window's bounds, or a rectangle of the screen
        int imageOptions = 0;
    };
    QList<Request> requests;
    bool fail = false;
    QColor colour = Qt::red;
    // Runs at each capture, before the image is handed out: for looking at the desktop meanwhile.
    std::function<void()> whileCapturing;
    // The window whose captures are under way, from beginWindowCaptures() to endWindowCaptures().
    std::optional<qint64> heldWindow;

    std::optional<QImage> captureWindow(qint64 windowNumber, const QRect& bounds, int imageOptions) override;
    std::optional<QImage> captureRect(const QRect& rect, int imageOptions) override;
    std::optional<QImage> captureWindowRect(qint64 windowNumber, const QRect& rect, int imageOptions) override;
    void beginWindowCaptures(qint64 windowNumber) override;
    void endWindowCaptures() override;

private:
    std::optional<QImage> image(const QSize& size);
};
