/*
 * Each capture call records its request and then gets its picture from image(), which looks only
 * at the size of the rectangle. A failed capture is therefore listed in `requests` too.
 */
#include "FakeScreenCapture.h"

std::optional<QImage> FakeScreenCapture::captureWindow(qint64 windowNumber, const QRect& bounds, int imageOptions)
{
    requests.append({windowNumber, bounds, imageOptions});
    return image(bounds.size());
}

std::optional<QImage> FakeScreenCapture::captureRect(const QRect& rect, int imageOptions)
{
    requests.append({-1, rect, imageOptions});
    return image(rect.size());
}

std::optional<QImage> FakeScreenCapture::captureWindowRect(qint64 windowNumber, const QRect& rect, int imageOptions)
{
    requests.append({windowNumber, rect, imageOptions});
    return image(rect.size());
}

void FakeScreenCapture::beginWindowCaptures(qint64 windowNumber)
{
    heldWindow = windowNumber;
}

void FakeScreenCapture::endWindowCaptures()
{
    heldWindow.reset();
}

std::optional<QImage> FakeScreenCapture::image(const QSize& size)
{
    // Runs before `fail` is read, so the callback can still make this very capture fail.
    if (whileCapturing) {
        whileCapturing();
    }
    if (fail) {
        return std::nullopt;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
