#pragma once

#include <QImage>
#include <QString>
#include <optional>

class Logger;

// What the large preview shows of a capture file: its picture, or its text, or a line saying why
// neither could be had. Session paths come from the backend, so only files inside the captures
// folder are read.
struct LargePreviewContent {
    std::optional<QImage> image;
    std::optional<QString> text;

    static inline const QString readFailedText = QStringLiteral("Error: Could not read file.");
    static inline const QString decodeFailedText = QStringLiteral("Error: Could not decode text file.");
    static inline const QString unsupportedText = QStringLiteral("Error: Unsupported file type.");

    // A PNG by its extension in any case, a UTF-8 text for "txt", anything else unsupported.
    static LargePreviewContent load(const QString& path, Logger& logger);

    // Whether a text is shown in the fixed-width font: as soon as it holds a line break.
    static bool hasLineBreak(const QString& text);
};
