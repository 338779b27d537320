/*
 * Draws a bundled SVG in a given tint on a square transparent pixmap. picture() keeps each source
 * untinted, so one entry serves every tint.
 */
#include "SpellbookIcon.h"

#include "core/ResourceManager.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The pictures draw in "currentColor". Each is looked up (and logged) once per process.
QByteArray picture(const ResourceManager& resources, const QString& symbol)
{
    static QHash<QString, QByteArray> read;
    const auto found = read.constFind(symbol);
    if (found != read.constEnd()) {
        return *found;
    }
    QByteArray content;
    if (const std::optional<QString> path = resources.path(symbol, QStringLiteral("svg"))) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
        }
    }
    // An empty result is stored too, which keeps a missing picture from being looked up again.
    read.insert(symbol, content);
    return content;
}

} // namespace

namespace SpellbookIcon {

QPixmap pixmap(const ResourceManager& resources, const QString& symbol, const QColor& tint, int size,
               qreal devicePixelRatio)
{
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.fill(Qt::transparent);
    // Set before painting, so the painter counts in logical units: at size 16 and ratio 2, a
    // 16-unit rectangle covers all 32 pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    QByteArray svg = picture(resources, symbol);
    if (svg.isEmpty()) {
        return image;
    }
    svg.replace("currentColor", tint.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    // The HexRgb name carries no alpha, so the tint's opacity is applied here.
    painter.setOpacity(tint.alphaF());
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

} // namespace SpellbookIcon
