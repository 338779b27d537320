#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Pictures of a few hundred bytes whose headers declare far more pixels than the bytes hold, as
// anyone can write them, to see what a reader of the header alone makes of them.

// A JPEG cut 160 bytes after its scan header that declares `width`×`height`; a 4-byte comment
// holding `mark` makes each mark's bytes different.
QByteArray cutJpeg(int width, int height, quint32 mark = 0);
// A PNG of one pixel's data whose header declares `width`×`height`.
QByteArray pngDeclaring(int width, int height);
// A GIF of one pixel on a screen of `width`×`height`, as its header declares it.
QByteArray gifDeclaring(int width, int height);
// A GIF on a screen of `screen` with an image of one pixel at each of `places`; with `decoys`, each
// after a comment whose bytes read as an image at 9999,9999 to a reader that does not skip it.
QByteArray gifPlacing(QSize screen, const QList<QPoint>& places, bool decoys = true);
// A PNG of `size` whose animation has one frame, at `frame`.
QByteArray apngFraming(QSize size, const QRect& frame);
// The header of a lossless WebP that declares `width`×`height`, and a few bytes of its data.
QByteArray webpDeclaring(int width, int height);
// An animated WebP on a canvas of `canvas` with one frame at `frame` (its place in steps of two),
// whose lossless picture declares `picture`.
QByteArray webpFraming(QSize canvas, const QRect& frame, QSize picture);
