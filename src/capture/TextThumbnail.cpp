#include "TextThumbnail.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

namespace {

constexpr QSize kThumbnailSize(400, 200);
constexpr QRect kTextFrame(20, 40, 360, 140);
constexpr int kFontPixels = 24;
constexpr int kThumbnailCharacters = 200;

QImage filledImage(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        image.fill(colour);
    }
    return image;
}

} // namespace

QImage createTextThumbnail(const QString& text, Logger& logger)
{
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Creating text thumbnail for text: ") + text.left(50) + QStringLiteral("..."));
    const QPalette palette = QGuiApplication::palette();
    const QColor background = palette.color(QPalette::Window);
    const QColor foreground = palette.color(QPalette::WindowText);

    QImage image = filledImage(kThumbnailSize, background);
    if (image.isNull()) {
        QLOG(logger, LogLevel::error, "createTextThumbnail(text:)",
             QStringLiteral("Failed to create main context, falling back to 1x1 image"));
        return filledImage(QSize(1, 1), background);
    }

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kFontPixels);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Created attributed string with length: ") + QString::number(text.size()));
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Drawing text in rect: (20.0, 40.0, 360.0, 140.0)"));

    // Only whole lines that fit into the frame are drawn.
    layout.beginLayout();
    QList<QTextLine> fitted;
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kTextFrame.width());
        if (y + line.height() > kTextFrame.height()) {
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        fitted.append(line);
    }
    layout.endLayout();

    QPainter painter(&image);
    painter.setPen(foreground);
    for (const QTextLine& line : fitted) {
        line.draw(&painter, kTextFrame.topLeft());
    }
    painter.end();

    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Successfully created text thumbnail with dimensions: ") + QString::number(image.width()) +
             QStringLiteral("x") + QString::number(image.height()));
    return image;
}

QString thumbnailText(const QString& selection)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, selection);
    int counted = 0;
    while (characters.toNextBoundary() >= 0) {
        if (++counted == kThumbnailCharacters) {
            const qsizetype end = characters.position();
            return end < selection.size() ? selection.left(end) + QStringLiteral("...") : selection;
        }
    }
    return selection;
}
