/*
 * Paints the symbol of a toast kind into a transparent pixmap. pixmap() fills a triangle for a
 * warning or a circle for the other kinds with tint(), then drawMark() strokes the mark over it.
 * Both work in 16 by 16 units that the painter scales to the requested size.
 */
#include "ToastSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace ToastSymbol {

namespace {

// Marks are drawn in a 16 by 16 box.
void drawMark(QPainter& painter, ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        painter.drawPolyline(QPolygonF({QPointF(4.6, 8.3), QPointF(7.0, 10.7), QPointF(11.4, 5.6)}));
        return;
    case ToastKind::warning:
        painter.drawLine(QPointF(8, 6.2), QPointF(8, 9.6));
        painter.drawPoint(QPointF(8, 12.0));
        return;
    case ToastKind::error:
        painter.drawLine(QPointF(5.4, 5.4), QPointF(10.6, 10.6));
        painter.drawLine(QPointF(10.6, 5.4), QPointF(5.4, 10.6));
        return;
    case ToastKind::info:
        painter.drawPoint(QPointF(8, 4.8));
        painter.drawLine(QPointF(8, 7.6), QPointF(8, 11.6));
        return;
    }
}

} // namespace

QColor tint(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        return QColor::fromRgbF(0.3f, 0.85f, 0.39f);
    case ToastKind::warning:
        return QColor::fromRgbF(1.0f, 0.84f, 0.0f);
    case ToastKind::error:
        return QColor::fromRgbF(0.92f, 0.26f, 0.26f);
    case ToastKind::info:
        return QColor::fromRgbF(0.47f, 0.29f, 0.91f);
    }
    // Reached only by a value outside the four kinds; the colour is then invalid.
    return QColor();
}

QPixmap pixmap(ToastKind kind, int size, qreal devicePixelRatio, const QColor& cutOut)
{
    // The image is allocated in physical pixels: size 18 at ratio 2 gives 36 by 36, while the
    // painter still counts 18 units across once the ratio is set.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's pixels are undefined until filled.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint(kind));
    if (kind == ToastKind::warning) {
        QPainterPath triangle;
        triangle.moveTo(8, 1.2);
        triangle.lineTo(15.2, 14.4);
        triangle.lineTo(0.8, 14.4);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    } else {
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    }
    // The mark is painted in `cutOut`, not erased, so it looks like a hole only on a background of
    // that colour. The round cap turns drawPoint() into a dot 1.8 units wide.
    painter.setPen(QPen(cutOut, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawMark(painter, kind);
    return image;
}

} // namespace ToastSymbol
