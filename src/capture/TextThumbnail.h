#pragma once

#include "core/Logger.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Where a text thumbnail puts its text: the picture's size, the frame the text is wrapped into
// and the type size.
struct TextThumbnailLayout {
    QSize size;
    QRect textFrame;
    int fontPixels;
};

// `text` in the window colours, wrapped at word boundaries into the layout's frame, with only the
// lines that fit drawn; a null image when no picture could be made.
QImage drawTextThumbnail(const QString& text, const TextThumbnailLayout& layout);

// drawTextThumbnail with the debug lines that tell what is drawn; the excerpt of the text in the
// first line ends with `excerptEnd`.
QImage drawLoggedTextThumbnail(const QString& text, const TextThumbnailLayout& layout, const QString& excerptEnd,
                               Logger& logger);

// The 400 × 200 picture that stands in for a capture when text was copied: the text wrapped into
// a 360 × 140 frame.
QImage createTextThumbnail(const QString& text, Logger& logger);

// The text a thumbnail shows of a selection: its first 200 characters as the user sees them
// (grapheme clusters, so no emoji or accented letter is cut), followed by "..." when there are more.
QString thumbnailText(const QString& selection);
