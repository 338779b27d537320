#pragma once

#include <QImage>
#include <QString>
#include <optional>

class Logger;

// The context strip's helpers for the captures of the clipboard session.
namespace ContextStrip {

// The 200 × 100 picture of a text capture: the text in the window colours, wrapped into a
// 180 × 80 frame; none when no picture could be made. Safe on any thread.
std::optional<QImage> createTextThumbnail(const QString& text, Logger& logger);

} // namespace ContextStrip
