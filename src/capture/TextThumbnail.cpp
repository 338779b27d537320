/*
 * Draws copied text as a small picture and shortens a selection to what such a picture shows.
 * createTextThumbnail passes its fixed layout through drawLoggedTextThumbnail to
 * drawTextThumbnail, which lays the lines out first and paints them afterwards. A null image
 * signals failure along this path, and createTextThumbnail alone replaces it with a 1 × 1 picture.
 * thumbnailText works on its own; the drawing functions do not call it.
 */
#include "TextThumbnail.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The frame leaves 20 pixels free at the left, right and bottom (400 - 380, 200 - 180) and 40 at
// the top.
constexpr TextThumbnailLayout kCaptureLayout{QSize(400, 200), QRect(20, 40, 360, 140), 24};
constexpr int kThumbnailCharacters = 200;

QImage filledImage(const QSize& size, const QColor& colour)
{
    // A new QImage has uninitialised pixels, so it is filled before anything is drawn on it. It is
    // null when the size is invalid or memory is short.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        image.fill(colour);
    }
    return image;
}

} // namespace

QImage drawTextThumbnail(const QString& text, const TextThumbnailLayout& layout)
{
    const QPalette palette = QGuiApplication::palette();
    QImage image = filledImage(layout.size, palette.color(QPalette::Window));
    if (image.isNull()) {
        return image;
    }

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(layout.fontPixels);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout lines(text, font);
    lines.setTextOption(option);

    // Only whole lines that fit into the frame are drawn.
    lines.beginLayout();
    QList<QTextLine> fitted;
    qreal y = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        // The width comes first: it decides which characters the line takes, and so its height.
        line.setLineWidth(layout.textFrame.width());
        if (y + line.height() > layout.textFrame.height()) {
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        fitted.append(line);
    }
    lines.endLayout();

    QPainter painter(&image);
    painter.setPen(palette.color(QPalette::WindowText));
    // The fitted lines refer to data held by `lines`, so the layout must live until they are
    // drawn.
    for (const QTextLine& line : fitted) {
        line.draw(&painter, layout.textFrame.topLeft());
    }
    return image;
}

QImage drawLoggedTextThumbnail(const QString& text, const TextThumbnailLayout& layout, const QString& excerptEnd,
                               Logger& logger)
{
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Creating text thumbnail for text: ") + text.left(50) + excerptEnd);
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Created attributed string with length: ") + QString::number(text.size()));
    const QRect& frame = layout.textFrame;
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Drawing text in rect: (%1.0, %2.0, %3.0, %4.0)")
             .arg(frame.x())
             .arg(frame.y())
             .arg(frame.width())
             .arg(frame.height()));
    return drawTextThumbnail(text, layout);
}

QImage createTextThumbnail(const QString& text, Logger& logger)
{
    const QImage image = drawLoggedTextThumbnail(text, kCaptureLayout, QStringLiteral("..."), logger);
    if (image.isNull()) {
        QLOG(logger, LogLevel::error, "createTextThumbnail(text:)",
             QStringLiteral("Failed to create main context, falling back to 1x1 image"));
        return filledImage(QSize(1, 1), QGuiApplication::palette().color(QPalette::Window));
    }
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
        // The count is in grapheme clusters but `end` is a UTF-16 index: 200 emoji of two units
        // each end at 400. A selection of exactly 200 clusters ends at its own size and gets no
        // dots; a shorter or empty one leaves the loop and is returned whole.
        if (++counted == kThumbnailCharacters) {
            const qsizetype end = characters.position();
            return end < selection.size() ? selection.left(end) + QStringLiteral("...") : selection;
        }
    }
    return selection;
}
