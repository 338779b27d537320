#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// The room a browser makes for a picture of several frames, read from the blocks that place them
// and without decoding a pixel: a frame can claim a place far from the size the header declares,
// and a reader of the header alone (Qt's) does not see it.
namespace PictureExtent {

// A GIF's logical screen together with the extent of every image placed on it, read as far as its
// blocks read as a GIF: a browser makes room for them all, and reads no frame from bytes that do not
// hold one whole. None for bytes that are no GIF, or of no extent.
std::optional<QSize> ofGif(const QByteArray& bytes);

// `header`, the size a PNG's header declares, when every frame of its animation (each "fcTL") lies
// within it: the format has no frame outside, and a browser takes none, so one is refused here as
// well. None otherwise.
std::optional<QSize> ofPng(const QByteArray& bytes, QSize header);

// A WebP's canvas, or its one picture's size without one, read without a reader of the format: not
// every installation of Qt has one, and a browser shows WebP all the same. None when a frame, or the
// picture a frame holds, lies outside the canvas: the format has none there, and a browser takes
// none. None as well for bytes that are no WebP.
std::optional<QSize> ofWebp(const QByteArray& bytes);

} // namespace PictureExtent
