#pragma once

#include <QByteArray>

// Pictures of a few hundred bytes whose headers declare far more pixels than the bytes hold, as
// anyone can write them, to see what a reader of the header alone makes of them.

// A JPEG cut 160 bytes after its scan header that declares `width`×`height`; a 4-byte comment
// holding `mark` makes each mark's bytes different.
QByteArray cutJpeg(int width, int height, quint32 mark = 0);
// A PNG of one pixel's data whose header declares `width`×`height`.
QByteArray pngDeclaring(int width, int height);
// A GIF of one pixel on a screen of `width`×`height`, as its header declares it.
QByteArray gifDeclaring(int width, int height);
// The header of a lossless WebP that declares `width`×`height`, and a few bytes of its data.
QByteArray webpDeclaring(int width, int height);
