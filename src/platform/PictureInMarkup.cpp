#include "platform/PictureInMarkup.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <iterator>

namespace {

struct PictureType {
    QLatin1StringView addressStart;
    const char* format;
};

const PictureType* pictureType(const QString& source)
{
    static const PictureType types[] = {
        {QLatin1StringView("data:image/png;"), "png"}, {QLatin1StringView("data:image/jpeg;"), "jpeg"},
        {QLatin1StringView("data:image/gif;"), "gif"}, {QLatin1StringView("data:image/webp;"), "webp"},
        {QLatin1StringView("data:image/bmp;"), "bmp"},
    };
    const auto type = std::find_if(std::begin(types), std::end(types), [&](const PictureType& candidate) {
        return source.startsWith(candidate.addressStart, Qt::CaseInsensitive);
    });
    return type == std::end(types) ? nullptr : type;
}

} // namespace

bool isPictureHeldInMarkup(const QString& source)
{
    return pictureType(source) != nullptr;
}

QImage pictureHeldInMarkup(const QString& source)
{
    const PictureType* const type = pictureType(source);
    const qsizetype comma = source.indexOf(u',');
    if (!type || comma < 0) {
        return QImage();
    }
    QByteArray bytes = QByteArray::fromPercentEncoding(source.sliced(comma + 1).toLatin1());
    if (source.first(comma).endsWith(QLatin1StringView(";base64"), Qt::CaseInsensitive)) {
        bytes = QByteArray::fromBase64(bytes);
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, type->format);
    // Left to guess, the reader tries every reader on bytes its own does not take, the drawings'
    // among them.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
