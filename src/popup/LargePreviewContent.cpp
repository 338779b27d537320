/*
 * Turns a capture path into something to show: the suffix picks the picture or the text loader,
 * and both refuse a path outside the captures folder before opening anything. Failures are logged
 * and come back as content too, so callers need no separate error path. A text that fails carries
 * an error line, while a picture that cannot be loaded leaves both fields empty.
 */
#include "LargePreviewContent.h"

#include "core/CaptureFiles.h"
#include "core/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Session paths come from the backend: an existing file outside the captures folder is not read.
bool refusedAsOutside(const QString& path, Logger& logger)
{
    if (!CaptureFiles::isOutside(path)) {
        return false;
    }
    QLOG(logger, LogLevel::warning, "showPreview(for:)",
         QStringLiteral("LargePreviewController: Not reading a file outside the captures folder: ") + path);
    return true;
}

LargePreviewContent loadImage(const QString& path, Logger& logger)
{
    if (refusedAsOutside(path, logger)) {
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    const std::optional<QString> file = CaptureFiles::localFile(path);
    QImage image;
    if (!file || !image.load(*file)) {
        QLOG(logger, LogLevel::error, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Failed to load full PNG image at: ") + path);
        // Neither field is set here; LargePreviewView then shows its own line about missing
        // content.
        return {};
    }
    return {image, std::nullopt};
}

LargePreviewContent loadText(const QString& path, Logger& logger)
{
    if (refusedAsOutside(path, logger)) {
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    const std::optional<QString> file = CaptureFiles::localFile(path);
    // Without a local file the reader gets an empty name but is never opened, because the next
    // test looks at the file first.
    QFile reader(file.value_or(QString()));
    if (!file || !reader.open(QIODevice::ReadOnly)) {
        const QString reason = file ? reader.errorString() : QStringLiteral("No such file or directory");
        QLOG(logger, LogLevel::error, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Failed to read data for large preview from file at ") + path +
                 QStringLiteral(": ") + reason);
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    const QByteArray bytes = reader.readAll();
    // Stateless makes a sequence cut off at the end of the file count as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the conversion; before that, hasError says nothing about these
    // bytes.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QLOG(logger, LogLevel::error, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Failed to decode text file data for preview at ") + path +
                 QStringLiteral(" using UTF-8"));
        return {std::nullopt, LargePreviewContent::decodeFailedText};
    }
    return {std::nullopt, text};
}

} // namespace

LargePreviewContent LargePreviewContent::load(const QString& path, Logger& logger)
{
    // Only the last suffix counts, so "a.txt.PNG" loads as a picture.
    const QString type = QFileInfo(path).suffix().toLower();
    if (type == QStringLiteral("png")) {
        return loadImage(path, logger);
    }
    if (type == QStringLiteral("txt")) {
        return loadText(path, logger);
    }
    QLOG(logger, LogLevel::warning, "showPreview(for:)",
         QStringLiteral("LargePreviewController: Unsupported file type for large preview: ") + type +
             QStringLiteral(" for ") + path);
    return {std::nullopt, unsupportedText};
}

bool LargePreviewContent::hasLineBreak(const QString& text)
{
    // One break anywhere is enough, even at the very end; an empty text has none.
    for (const QChar character : text) {
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r') || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}
