#pragma once

#include <QString>
#include <optional>

// How captures are taken and stored: the capture options asked for and the PNG compression.
enum class ScreenshotQuality { small, medium, large };

namespace ScreenshotQualities {

QString rawValue(ScreenshotQuality quality);
// Exact match of a raw value ("S (Small)", "M (Medium)", "L (Large)"); anything else is no quality.
std::optional<ScreenshotQuality> fromRawValue(const QString& rawValue);

// Capture options of window and region captures: 1 leaves out the window's framing, 8 asks for the
// best resolution, 16 for the nominal one.
int windowImageOptions(ScreenshotQuality quality);
int screenImageOptions(ScreenshotQuality quality);
// PNG compression factor from 0 (smallest file) to 1 (fastest, largest file).
double pngCompressionFactor(ScreenshotQuality quality);

} // namespace ScreenshotQualities

// The process-wide quality every capture reads; small until the launch sets it. Main thread only.
ScreenshotQuality currentScreenshotQuality();
void setCurrentScreenshotQuality(ScreenshotQuality quality);
