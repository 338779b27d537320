/*
 * Wraps the shared text drawing for the strip and turns a null image into an empty optional,
 * leaving callers a single test.
 */
#include "ContextStrip.h"

#include "capture/TextThumbnail.h"
#include "core/Logger.h"

namespace {

// The margin of 10 on each side leaves 200 - 20 = 180 by 100 - 20 = 80 for the text.
constexpr TextThumbnailLayout kStripLayout{QSize(200, 100), QRect(10, 10, 180, 80), 12};

} // namespace

std::optional<QImage> ContextStrip::createTextThumbnail(const QString& text, Logger& logger)
{
    const QImage image = drawLoggedTextThumbnail(text, kStripLayout, QStringLiteral("...)"), logger);
    if (image.isNull()) {
        return std::nullopt;
    }
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Successfully created text thumbnail NSImage"));
    return image;
}
