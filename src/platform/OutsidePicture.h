#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// A picture that came from outside (an answer, a pasted result, a preview) costs what its pixels
// weigh, and a header can claim any size for a few hundred bytes. One bound for all of them.
namespace OutsidePicture {

// The most pixels one picture may have.
constexpr qint64 kMostPixels = 16'000'000;
// The most pixels all the pictures of one answer may have together.
constexpr qint64 kMostPixelsInAll = 32'000'000;

// The reader's name of the raster type the bytes themselves begin with: "png", "jpeg", "gif",
// "webp" or "bmp"; none for anything else, a drawing above all (an SVG can name files that Qt's
// reader of it loads).
const char* rasterFormatOf(const QByteArray& bytes);

// The size a browser makes room for, read as `format` alone and without decoding a pixel: the one
// the picture's header declares, or for a GIF the room its frames take (PictureExtent). None when
// the bytes are no picture of that type, or place a frame where the format has none.
std::optional<QSize> declaredSize(const QByteArray& bytes, const char* format);

// Whether a picture of `size` is within kMostPixels.
bool isWithinBound(QSize size);

// The picture, decoded only as `format` and only when its declared size is within the bound; a
// null image otherwise.
QImage decode(const QByteArray& bytes, const char* format);

// The same with the type named by the bytes themselves (rasterFormatOf).
QImage decode(const QByteArray& bytes);

} // namespace OutsidePicture
