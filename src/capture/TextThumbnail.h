#pragma once

#include "core/Logger.h"

#include <QImage>
#include <QString>

// The 400 × 200 picture that stands in for a capture when text was copied: the text in the
// window colours, wrapped into a 360 × 140 frame, with only the lines that fit drawn.
QImage createTextThumbnail(const QString& text, Logger& logger);
