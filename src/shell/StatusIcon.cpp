#include "StatusIcon.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

constexpr qreal pixelRatio = 2.0;
constexpr QSize buttonImageSize(18, 14);
// Large enough for the image and a badge of up to three digits beside it.
constexpr QSize traySize(32, 32);

QImage transparentImage(QSize size, const QString& description)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("Description"), description);
    return image;
}

QColor symbolColor()
{
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

StatusIcon StatusIcon::decide(bool permissionsGranted, const QImage& reachabilityImage, qint64 captureCount)
{
    if (!permissionsGranted) {
        return {warningSymbol(), QStringLiteral("!")};
    }
    if (reachabilityImage.isNull()) {
        return {QImage(), QStringLiteral("Q")};
    }
    return {reachabilityImage, captureCount > 0 ? QString(QLatin1Char(' ') + QString::number(captureCount)) : QString()};
}

QImage StatusIcon::warningSymbol()
{
    QImage image = transparentImage(buttonImageSize, QStringLiteral("Warning"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(9, 0.5);
    triangle.lineTo(16.5, 13.5);
    triangle.lineTo(1.5, 13.5);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(symbolColor());
    painter.drawPath(triangle);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(8.1, 4.5, 1.8, 5), 0.9, 0.9);
    painter.drawEllipse(QRectF(8.1, 10.6, 1.8, 1.8));
    return image;
}

QImage StatusIcon::recordingSymbol()
{
    QImage image = transparentImage(buttonImageSize, QStringLiteral("Recording"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(symbolColor());
    painter.drawEllipse(QRectF(2, 0, 14, 14));
    // A camera cut out of the filled circle.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(5, 4.5, 6, 5), 1, 1);
    QPainterPath lens;
    lens.moveTo(11, 7);
    lens.lineTo(13.5, 5);
    lens.lineTo(13.5, 9);
    lens.closeSubpath();
    painter.drawPath(lens);
    return image;
}

QIcon StatusIcon::trayIcon() const
{
    QImage canvas = transparentImage(traySize, QStringLiteral("Quorbelle Status"));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QString badge = title.trimmed();
    const bool letterOnly = image.isNull();
    if (!image.isNull()) {
        // The image fills the icon; a badge sits on its lower right corner.
        const QSizeF size = image.deviceIndependentSize().scaled(QSizeF(traySize), Qt::KeepAspectRatio);
        const QPointF origin((traySize.width() - size.width()) / 2, (traySize.height() - size.height()) / 2);
        painter.drawImage(QRectF(origin, size), image);
    }
    if (!badge.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(letterOnly ? 24 : 15);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        if (letterOnly) {
            painter.setPen(symbolColor());
            painter.drawText(QRectF(QPointF(0, 0), QSizeF(traySize)), Qt::AlignCenter, badge);
        } else {
            const qreal width = std::max(metrics.height(), metrics.horizontalAdvance(badge) + 6);
            const QRectF bubble(traySize.width() - width, traySize.height() - metrics.height(), width,
                                metrics.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xd0, 0x24, 0x24));
            painter.drawRoundedRect(bubble, bubble.height() / 2, bubble.height() / 2);
            painter.setPen(Qt::white);
            painter.drawText(bubble, Qt::AlignCenter, badge);
        }
    }
    painter.end();
    return QIcon(QPixmap::fromImage(canvas));
}

QString StatusIcon::toolTip() const
{
    const QString badge = title.trimmed();
    if (badge.isEmpty() || image.isNull()) {
        return QStringLiteral("Quorbelle");
    }
    return QStringLiteral("Quorbelle: ") + badge;
}
