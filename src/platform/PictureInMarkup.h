#pragma once

#include <QImage>
#include <QString>

// Whether `source` is a picture held in the address itself ("data:image/png;base64,...") of a type
// that is pixels and nothing more: PNG, JPEG, GIF, WebP or BMP. A drawing (SVG) is none: it can hold
// scripts, and Qt's reader of it loads the files its own images name.
bool isPictureHeldInMarkup(const QString& source);

// The picture such an address holds, read only as the type the address names: bytes of another
// type, a drawing above all, are not read as what they are. A null image for any other address
// and for bytes that are no picture of that type.
QImage pictureHeldInMarkup(const QString& source);
