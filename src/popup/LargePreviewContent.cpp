#include "LargePreviewContent.h"

#include "core/CaptureFiles.h"
#include "core/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The path as a captures-folder file; a WARNING and none for an existing file outside it. A path
// that names nothing is left to the caller's own failure path, which then reads nothing.
std::optional<QString> captureFile(const QString& path, bool& outside, Logger& logger)
{
    const std::optional<QString> file = CaptureFiles::localFile(path);
    outside = !file && QFileInfo::exists(path);
    if (outside) {
        QLOG(logger, LogLevel::warning, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Not reading a file outside the captures folder: ") + path);
    }
    return file;
}

LargePreviewContent loadImage(const QString& path, Logger& logger)
{
    bool outside = false;
    const std::optional<QString> file = captureFile(path, outside, logger);
    if (outside) {
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    QImage image;
    if (!file || !image.load(*file)) {
        QLOG(logger, LogLevel::error, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Failed to load full PNG image at: ") + path);
        return {};
    }
    return {image, std::nullopt};
}

LargePreviewContent loadText(const QString& path, Logger& logger)
{
    bool outside = false;
    const std::optional<QString> file = captureFile(path, outside, logger);
    if (outside) {
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    QFile reader(file.value_or(QString()));
    if (!file || !reader.open(QIODevice::ReadOnly)) {
        const QString reason = file ? reader.errorString() : QStringLiteral("No such file or directory");
        QLOG(logger, LogLevel::error, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Failed to read data for large preview from file at ") + path +
                 QStringLiteral(": ") + reason);
        return {std::nullopt, LargePreviewContent::readFailedText};
    }
    const QByteArray bytes = reader.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
    for (const QChar character : text) {
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r') ||
            character == QChar::LineSeparator || character == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}
