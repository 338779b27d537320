#pragma once

#include "ui/HtmlPageUpdate.h"

#include <QList>
#include <QStringList>

class PictureShelf;

// The blocks of one page as the page is handed them. Each picture of a block that is within the
// bound of pictures from outside, as the application reads markup, is put on the shelf and named
// there; every other picture address stays as written, and the page's policy keeps it from
// loading. A block's pictures are taken back off the shelf when the page is handed another
// block in its place.
class PageHandOver {
public:
    explicit PageHandOver(PictureShelf& shelf);
    ~PageHandOver();
    PageHandOver(const PageHandOver&) = delete;
    PageHandOver& operator=(const PageHandOver&) = delete;

    // `update`, which follows the last one handed, as the page is to be handed it.
    HtmlPageUpdate handed(const HtmlPageUpdate& update);

private:
    QString handedBlock(const QString& block, QStringList& shelved);
    QString handedMarkup(const QString& markup, QStringList& shelved);

    PictureShelf& m_shelf;
    // What each block the page was handed put on the shelf.
    QList<QStringList> m_shelved;
};
