#include "APIConnectionStatus.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// Sharp at the tray's sizes (16 to 24 pixels, twice that at scale 2), scaled down elsewhere.
constexpr qreal pixelRatio = 4.0;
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

// The application's mark, bundled in the program; its own colours and light outline read on
// light and dark panels alike, so it is not tinted with the palette.
QImage symbol()
{
    QSvgRenderer renderer(QStringLiteral(":/status/StatusBarIcon.svg"));
    if (!renderer.isValid()) {
        return {};
    }
    QImage image = transparentImage(symbolSize);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(symbolSize)));
    return image;
}

} // namespace

QString toString(APIConnectionStatus status)
{
    return status == APIConnectionStatus::healthy ? QStringLiteral("healthy") : QStringLiteral("unhealthy");
}

QImage statusBarIcon(APIConnectionStatus status)
{
    static const QImage mark = symbol();
    if (status == APIConnectionStatus::healthy || mark.isNull()) {
        return mark;
    }
    QImage image = transparentImage(dimmedSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(0.5);
    // The round mark keeps its shape: squeezed into the wide rectangle it would read as an egg.
    const qreal side = dimmedSize.height();
    painter.drawImage(QRectF((dimmedSize.width() - side) / 2, 0, side, side), mark);
    return image;
}
