/*
 * Turns the application's state into a tray picture and a tool tip. decide() reduces the state to
 * an image and a title, and trayIcon(), badge() and toolTip() work from that pair alone. The title
 * changes its role with the image: without one it is drawn as the icon itself, with one a number
 * becomes a badge and other text shows only in the tool tip. Fonts and pixmaps are used
 * throughout, so a QGuiApplication must exist before anything is drawn.
 */
#include "StatusIcon.h"

#include "core/services/APIConnectionStatus.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Sharp at the tray's sizes (16 to 24 pixels, twice that at scale 2), scaled down elsewhere.
constexpr qreal pixelRatio = 4.0;
// In logical units, 72 by 56 real pixels at the ratio above. The coordinates of the mark, the
// warning triangle and the recording dot are all laid out in this space and have to change with
// it.
constexpr QSize buttonImageSize(18, 14);
// Where the mark sits in a button image: a square of the image's height, centred.
constexpr QRectF markPlace(2, 0, 14, 14);
// The icon sizes trays ask for, in device pixels: 16, 22 and 24 and the same at scale 2.
constexpr int traySides[] = {16, 22, 24, 32, 44, 48, 64};

const QColor badgeColor(0xd0, 0x24, 0x24);
const QColor recordingColor(0xe5, 0x28, 0x3a);
const QColor warningColor(0xff, 0xb4, 0x00);
const QColor warningInk(0x30, 0x24, 0x00);
const QColor markColor(0x8a, 0x45, 0xf7);

QImage transparentImage(QSize size, const QString& description)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    // From here on painters on this image work in logical units, so callers draw in 18 by 14
    // coordinates.
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("Description"), description);
    return image;
}

// A button image with the application's mark, for a symbol drawn over it.
QImage imageWithMark(const QString& description)
{
    QImage image = transparentImage(buttonImageSize, description);
    const QImage mark = statusBarIcon(APIConnectionStatus::healthy);
    // Without a mark the image stays transparent, and the caller's symbol is drawn on its own.
    if (!mark.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(markPlace, mark);
    }
    return image;
}

// Draws the count as a pill in the bottom right corner, sized from the icon's side. At side 48 the
// pill is 26 high, the font 22 pixels and the padding 10.4.
void drawBadge(QPainter& painter, int side, const QString& text)
{
    const qreal height = std::round(side * 0.55);
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(int(height * 0.85));
    qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    const qreal padding = height * 0.4;
    // At side 48 a text 50 wide needs 60.4, so the font shrinks from 22 to int(22 * 37.6 / 50) =
    // 16 pixels, and the text is measured again for the pill's width. Six pixels is the floor.
    if (advance + padding > side) {
        // Many digits: the badge may cover the icon's width, never more.
        font.setPixelSize(std::max(6, int(font.pixelSize() * (side - padding) / advance)));
        advance = QFontMetricsF(font).horizontalAdvance(text);
    }
    // At least as wide as high, so a single digit sits in a circle.
    const qreal width = std::min(qreal(side), std::max(height, advance + padding));
    // A light rim keeps the badge apart from the mark and from a dark panel.
    const qreal rim = std::max(1.0, side / 16.0);
    // The pen is centred on the outline, so the shape is pulled in by half a rim; otherwise the
    // outer half would be cut off at the icon's edge.
    const QRectF bubble =
        QRectF(side - width, side - height, width, height).adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.setPen(QPen(Qt::white, rim));
    painter.setBrush(badgeColor);
    painter.drawRoundedRect(bubble, bubble.height() / 2, bubble.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bubble, Qt::AlignCenter, text);
}

} // namespace

// The checks are in order of urgency: missing permissions hide both the reachability and the
// count, and a missing reachability image hides the count.
StatusIcon StatusIcon::decide(bool permissionsGranted, const QImage& reachabilityImage, qint64 captureCount)
{
    if (!permissionsGranted) {
        return {warningSymbol(), QStringLiteral("!")};
    }
    if (reachabilityImage.isNull()) {
        return {QImage(), QStringLiteral("Q")};
    }
    // A count of 3 gives the title " 3"; the space is for showing it beside the image, and the
    // methods here trim it off. Zero or less gives no title.
    return {reachabilityImage,
            captureCount > 0 ? QString(QLatin1Char(' ') + QString::number(captureCount)) : QString()};
}

QImage StatusIcon::warningSymbol()
{
    QImage image = imageWithMark(QStringLiteral("Warning"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // The tip at 11.8 is midway between the base corners 7.4 and 16.2. With half the pen's width
    // added the base reaches 13.8, just inside the image's height of 14.
    triangle.moveTo(11.8, 5.2);
    triangle.lineTo(16.2, 13.4);
    triangle.lineTo(7.4, 13.4);
    triangle.closeSubpath();
    painter.setPen(QPen(warningInk, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(warningColor);
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(warningInk);
    // Bar and dot of the exclamation mark are both centred on x = 11.8, under the triangle's tip,
    // and must move with it.
    painter.drawRoundedRect(QRectF(11.3, 7.6, 1.0, 3.3), 0.5, 0.5);
    painter.drawEllipse(QRectF(11.25, 11.4, 1.1, 1.1));
    return image;
}

QImage StatusIcon::recordingSymbol()
{
    QImage image = imageWithMark(QStringLiteral("Recording"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 0.8));
    painter.setBrush(recordingColor);
    // Sits on the mark's upper right: radius plus half the pen is 3.4, so the dot spans 9.2 to
    // 16.0 across, ending at the mark's right edge, and starts 0.4 below the top.
    painter.drawEllipse(QPointF(12.6, 3.8), 3.0, 3.0);
    return image;
}

QString StatusIcon::badge() const
{
    const QString text = title.trimmed();
    bool isCount = false;
    text.toLongLong(&isCount);
    // " 12" gives "12", while "!" and an empty title fail the conversion and give no badge.
    // Without an image there is none either, since the title is then the icon.
    return !image.isNull() && isCount ? text : QString();
}

QImage StatusIcon::trayImage(int side) const
{
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // No image: the title's letter becomes the icon, at side 22 in a 17 pixel font.
    if (image.isNull()) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(int(side * 0.8));
        painter.setFont(font);
        painter.setPen(markColor);
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, title.trimmed());
        return canvas;
    }
    // The mark is as tall as the image: it fills the icon's height, whatever blank the image
    // has at its sides.
    const QSizeF size = image.deviceIndependentSize() * (side / image.deviceIndependentSize().height());
    painter.drawImage(QRectF(QPointF((side - size.width()) / 2, 0), size), image);
    // Drawn last, so that the badge lies over the mark.
    if (const QString text = badge(); !text.isEmpty()) {
        drawBadge(painter, side, text);
    }
    return canvas;
}

QIcon StatusIcon::trayIcon() const
{
    QIcon icon;
    // Each size is drawn anew rather than scaled from one picture, so the badge's font and rim are
    // fitted to the pixels of that size.
    for (const int side : traySides) {
        icon.addPixmap(QPixmap::fromImage(trayImage(side)));
    }
    return icon;
}

QString StatusIcon::toolTip() const
{
    const QString text = title.trimmed();
    if (text.isEmpty() || image.isNull()) {
        return QStringLiteral("Quorbelle");
    }
    return QStringLiteral("Quorbelle: ") + text;
}
