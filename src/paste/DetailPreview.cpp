/*
 * Works out what the detail panel shows for a queued result and how large. make() sorts the
 * content into image, broken image, markup or plain text, and the other functions measure pictures
 * and text against the limits in PasteResultPopup.
 */
#include "DetailPreview.h"

#include "PasteResultPopup.h"
#include "core/HtmlTagPattern.h"
#include "platform/OutsidePicture.h"
#include "platform/PictureBound.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>

DetailPreview DetailPreview::make(const PasteContent& content)
{
    DetailPreview preview;
    if (content.isImage()) {
        preview.image = decodeImage(content.value);
        preview.kind = preview.image.isNull() ? Kind::invalidImage : Kind::image;
        preview.shownSize = preview.image.isNull() ? QSize() : fittedImageSize(preview.image.size());
        return preview;
    }
    preview.kind = isRenderableMarkup(content.value) ? Kind::html : Kind::text;
    if (preview.kind == Kind::html) {
        // A new PictureBound for each preview, so no state is carried over from an earlier
        // content.
        PictureBound pictures;
        preview.markup = pictures.update(content.value);
    }
    return preview;
}

QImage DetailPreview::decodeImage(const QString& base64)
{
    return OutsidePicture::decode(QByteArray::fromBase64(base64.toLatin1()));
}

QSize DetailPreview::fittedImageSize(const QSize& size)
{
    const QSize limit(PasteResultPopup::detailWidth - 2 * PasteResultPopup::contentPadding,
                      PasteResultPopup::maxImageHeight);
    if (size.width() <= limit.width() && size.height() <= limit.height()) {
        return size;
    }
    // A picture twice as wide as the limit and within its height comes out at half its width and
    // half its height.
    return size.scaled(limit, Qt::KeepAspectRatio);
}

int DetailPreview::textPreviewHeight(qreal textHeight)
{
    // A text 100 high asks for 112, unless the maximum is lower; one 5 high asks for 17 and gets
    // the minimum of 20.
    const qreal wanted = std::min(textHeight + 12, qreal(PasteResultPopup::maxPreviewHeight));
    return int(std::ceil(std::max(wanted, qreal(20))));
}

qreal DetailPreview::laidOutTextHeight(const QString& text, const QFont& font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    // The default document margin would narrow the lines and add to the height.
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setTextWidth(PasteResultPopup::detailWidth - 2 * PasteResultPopup::contentPadding);
    return document.size().height();
}
