#include "ContextStrip.h"

#include "capture/TextThumbnail.h"
#include "core/Logger.h"

namespace {

constexpr TextThumbnailLayout kStripLayout{QSize(200, 100), QRect(10, 10, 180, 80), 12};

} // namespace

std::optional<QImage> ContextStrip::createTextThumbnail(const QString& text, Logger& logger)
{
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Creating text thumbnail for text: ") + text.left(50) + QStringLiteral("...)"));
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Created attributed string with length: ") + QString::number(text.size()));
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Drawing text in rect: ") + describeTextFrame(kStripLayout.textFrame));
    const QImage image = drawTextThumbnail(text, kStripLayout);
    if (image.isNull()) {
        return std::nullopt;
    }
    QLOG(logger, LogLevel::debug, "createTextThumbnail(text:)",
         QStringLiteral("Successfully created text thumbnail NSImage"));
    return image;
}
