/*
 * Paints an image centred in a rounded, bordered frame, keeping its proportions and letting mouse
 * events through. The painting and pictureRegion share frame() and pictureRect(), so the region
 * follows what is drawn.
 */
#include "ThumbnailView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 6;
const QColor kBorderColour = QColor::fromRgbF(1, 1, 1, 0.3f);

} // namespace

ThumbnailView::ThumbnailView(const QImage& image, QWidget* parent)
    : QWidget(parent)
    , m_image(image)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QPainterPath ThumbnailView::frame() const
{
    QPainterPath rounded;
    // The half-pixel inset keeps the border, one pixel wide and centred on this path, inside the
    // widget.
    rounded.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    return rounded;
}

QRect ThumbnailView::pictureRect() const
{
    if (m_image.isNull()) {
        return QRect();
    }
    // A 400 × 200 image in a 100 × 100 view becomes 100 × 50, placed at (0, 25).
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRegion ThumbnailView::pictureRegion() const
{
    return QRegion(pictureRect()) & QRegion(frame().toFillPolygon().toPolygon());
}

void ThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPainterPath rounded = frame();
    painter.setClipPath(rounded);
    const QRect target = pictureRect();
    if (!target.isEmpty()) {
        const QSize pixels = target.size() * devicePixelRatioF();
        // The scaled picture is kept between paints and made again only when the size in device
        // pixels changes, as after a resize or a move to a screen with another ratio.
        if (m_scaled.size() != pixels) {
            // A fast cut to twice the size first: smoothing a full capture directly stalls for
            // tens of milliseconds, and from twice the size the result looks the same.
            const QImage halfway = m_image.width() > 4 * pixels.width()
                                       ? m_image.scaled(pixels * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                       : m_image;
            m_scaled = halfway.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage(target, m_scaled);
    }
    // With the clip still on, the outer half of the border would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(kBorderColour, 1));
    painter.drawPath(rounded);
}
