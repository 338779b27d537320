/*
 * Recognises a picture address by its opening characters and turns its data into bytes, an image
 * or a size. Decoding takes its format from the address through the type table, while the size is
 * read under the format the bytes themselves show. Both go through the same step that undoes the
 * address's encoding.
 */
#include "platform/PictureInMarkup.h"

#include "platform/OutsidePicture.h"

#include <QByteArray>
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
        // The semicolon is part of the match, so "data:image/png,..." is no held picture here,
        // while "DATA:IMAGE/PNG;base64,..." is.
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
    if (!type) {
        return QImage();
    }
    return OutsidePicture::decode(heldPictureBytes(source), type->format);
}

QByteArray heldPictureBytes(QStringView address)
{
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0) {
        return QByteArray();
    }
    const QStringView data = address.sliced(comma + 1);
    // Percent escapes are undone first: base64 written with "%2B" or "%3D" has its "+" and "="
    // back before it is decoded.
    QByteArray bytes = QByteArray::fromPercentEncoding(data.toLatin1());
    if (address.first(comma).trimmed().endsWith(QLatin1StringView(";base64"), Qt::CaseInsensitive)) {
        bytes = QByteArray::fromBase64(bytes);
    }
    return bytes;
}

std::optional<QSize> heldPictureSize(QStringView address)
{
    // Read whole: a frame that reaches past the header can be placed anywhere in the picture.
    const QByteArray bytes = heldPictureBytes(address);
    return OutsidePicture::declaredSize(bytes, OutsidePicture::rasterFormatOf(bytes));
}
