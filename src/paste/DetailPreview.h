#pragma once

#include "PasteData.h"

#include <QImage>
#include <QSize>
#include <QString>

// How the detail panel previews a queued result.
struct DetailPreview {
    enum class Kind {
        image,
        // Content that should be an image but does not decode to one: "Invalid Image Data".
        invalidImage,
        // Text holding a tag, rendered as a page.
        html,
        text,
    };

    Kind kind = Kind::text;
    // For an image: the picture and the size it is shown at.
    QImage image;
    QSize shownSize;
    // For markup: the content as the page shows it, its pictures past OutsidePicture's bound left
    // out (PictureBound).
    QString markup;

    static DetailPreview make(const PasteContent& content);

    // An image shrunk (never grown) to fit the detail's width and image height limit, keeping its
    // proportions.
    static QSize fittedImageSize(const QSize& size);
    // The height of a text preview whose laid-out text is `textHeight` tall.
    static int textPreviewHeight(qreal textHeight);
    // The height of a text laid out at the preview's width in `font`.
    static qreal laidOutTextHeight(const QString& text, const QFont& font);
    // The image of base64 text, leniently: characters outside the alphabet are skipped. Null when
    // the bytes are no raster picture within OutsidePicture's bound.
    static QImage decodeImage(const QString& base64);
};
