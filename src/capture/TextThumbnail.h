#pragma once

#include "core/Logger.h"

#include <QImage>
#include <QString>

// The 400 × 200 picture that stands in for a capture when text was copied: the text in the
// window colours, wrapped into a 360 × 140 frame, with only the lines that fit drawn.
QImage createTextThumbnail(const QString& text, Logger& logger);

// The text a thumbnail shows of a selection: its first 200 characters as the user sees them
// (grapheme clusters, so no emoji or accented letter is cut), followed by "..." when there are more.
QString thumbnailText(const QString& selection);
