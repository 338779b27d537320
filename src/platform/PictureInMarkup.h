#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// Whether `source` is a picture held in the address itself ("data:image/png;base64,...") of a type
// that is pixels and nothing more: PNG, JPEG, GIF, WebP or BMP. A drawing (SVG) is none: it can hold
// scripts, and Qt's reader of it loads the files its own images name.
bool isPictureHeldInMarkup(const QString& source);

// The picture such an address holds, read only as the type the address names and only within the
// bound of a picture from outside (OutsidePicture): bytes of another type, a drawing above all, are
// not read as what they are. A null image for any other address, for bytes that are no picture of
// that type, and for a picture past the bound.
QImage pictureHeldInMarkup(const QString& source);

// The bytes the "data:" address `address` holds, its base64 or percent encoding read; empty for an
// address that holds none.
QByteArray heldPictureBytes(QStringView address);

// The size a browser makes room for when it shows the picture held in the "data:" address
// `address` (OutsidePicture::declaredSize), read without decoding a pixel and as the raster type
// its bytes name, whatever type the address says: a browser goes by the bytes too. None for bytes
// of no such type, a drawing among them.
std::optional<QSize> heldPictureSize(QStringView address);
