/*
 * Maps each quality to its label, capture options and PNG factor, and holds the process-wide
 * current choice. The numeric lookups use the enum value as an array index.
 */
#include "ScreenshotQuality.h"

#include <array>

namespace {

// Entries follow the enum's order: small, medium, large. Reordering the enum or adding a value
// means changing all three arrays, as the lookups do not check the index.
constexpr std::array<int, 3> kWindowImageOptions = {17, 1, 9};
constexpr std::array<int, 3> kScreenImageOptions = {16, 1, 8};
constexpr std::array<double, 3> kPngCompressionFactors = {0.3, 0.6, 0.9};

ScreenshotQuality g_currentQuality = ScreenshotQuality::small;

size_t indexOf(ScreenshotQuality quality)
{
    return static_cast<size_t>(quality);
}

} // namespace

namespace ScreenshotQualities {

QString rawValue(ScreenshotQuality quality)
{
    switch (quality) {
    case ScreenshotQuality::small:
        return QStringLiteral("S (Small)");
    case ScreenshotQuality::medium:
        return QStringLiteral("M (Medium)");
    case ScreenshotQuality::large:
        return QStringLiteral("L (Large)");
    }
    // Reached only by a value cast from outside the enum.
    return QString();
}

std::optional<ScreenshotQuality> fromRawValue(const QString& value)
{
    // Compares against `rawValue` itself, so the labels are spelled in one place and both
    // directions agree.
    for (ScreenshotQuality quality : {ScreenshotQuality::small, ScreenshotQuality::medium, ScreenshotQuality::large}) {
        if (value == rawValue(quality)) {
            return quality;
        }
    }
    return std::nullopt;
}

int windowImageOptions(ScreenshotQuality quality)
{
    return kWindowImageOptions[indexOf(quality)];
}

int screenImageOptions(ScreenshotQuality quality)
{
    return kScreenImageOptions[indexOf(quality)];
}

double pngCompressionFactor(ScreenshotQuality quality)
{
    return kPngCompressionFactors[indexOf(quality)];
}

} // namespace ScreenshotQualities

ScreenshotQuality currentScreenshotQuality()
{
    return g_currentQuality;
}

void setCurrentScreenshotQuality(ScreenshotQuality quality)
{
    g_currentQuality = quality;
}
