#pragma once

#include "platform/PictureBound.h"

#include <QTextDocument>

// A rich text document for markup from outside (an answer, a page, release notes) that opens
// nothing the markup names: no file, device, pipe or network address is read for a style sheet, a
// background or an image, on whichever thread it is parsed, laid out or drawn. The only resource
// it hands over is a picture held in the markup itself (isPictureHeldInMarkup) within the bound of
// a picture from outside, and within the bound of all of them, counted over every picture it hands
// over: Qt's parser decides which pictures its markup names, whatever a reading of the markup
// found. Every other image is a blank. Parse such markup in one, give one to
// QTextDocumentFragment::fromHtml as the resource provider (the fragment's own document reads
// files), and make one a text browser's document (the browser reads files too).
class InertTextDocument : public QTextDocument {
    Q_OBJECT
public:
    // What the document hands over for a picture held in its markup: the picture, or a blank, for a
    // reader that needs only the words and the markup and decodes nothing.
    enum class Pictures { held, blank };

    explicit InertTextDocument(QObject* parent = nullptr);
    explicit InertTextDocument(Pictures pictures, QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    Pictures m_pictures = Pictures::held;
    PictureBound m_bound;
};
