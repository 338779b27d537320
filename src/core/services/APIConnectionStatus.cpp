#include "APIConnectionStatus.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

constexpr qreal pixelRatio = 2.0; // sharp on high-density screens, scaled down elsewhere
constexpr QSize symbolSize(16, 16);
constexpr QSize dimmedSize(18, 14);

QImage transparentImage(QSize size)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("Description"), QStringLiteral("Quorbelle Status"));
    return image;
}

// A filled rounded square with a right-pointing arrow cut out of it.
QImage symbol()
{
    QImage image = transparentImage(symbolSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QGuiApplication::palette().color(QPalette::WindowText));
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3.5, 3.5);

    QPainterPath arrow;
    arrow.moveTo(4, 7);
    arrow.lineTo(8.5, 7);
    arrow.lineTo(8.5, 4.5);
    arrow.lineTo(12.5, 8);
    arrow.lineTo(8.5, 11.5);
    arrow.lineTo(8.5, 9);
    arrow.lineTo(4, 9);
    arrow.closeSubpath();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return image;
}

} // namespace

QString toString(APIConnectionStatus status)
{
    return status == APIConnectionStatus::healthy ? QStringLiteral("healthy") : QStringLiteral("unhealthy");
}

QImage statusBarIcon(APIConnectionStatus status)
{
    if (status == APIConnectionStatus::healthy) {
        return symbol();
    }
    QImage image = transparentImage(dimmedSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(0.5);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(dimmedSize)), symbol());
    return image;
}
