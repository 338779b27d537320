#pragma once

#include "core/OpenElements.h"
#include "platform/PictureBound.h"
#include "popup/TranscriptHtml.h"

#include <QList>
#include <QString>

// A content in pieces of about a length, each rendered on its own as it would be within the whole,
// kept as the content grows. Markup goes up to an element that would swallow the rest, cut where
// no tag, comment, raw-text element, character reference or character is cut, at the place in a
// piece's second half where the fewest elements are open (markupPieceEnd); that element on is
// text, cut at line ends where there are some. An image or a table is one piece.
// What is open where a markup piece ends is closed there, as its parser closes what is open at
// its end, and opened again before the next piece (ContentPiece::reopening): the content stays
// formatted throughout, a pre, a table, a list or a details element across two pieces included.
// A piece of markup that ends before the last one stays as it is whatever follows it (unless the
// markup comes to end within the length it looked at), so a content that grows at its end has only
// its last piece of markup and what follows it cut again.
// The content is cut as shown, with its pictures past the bound left out (PictureBound): an image
// past it is an empty text.
class ContentPieces {
public:
    explicit ContentPieces(qsizetype length);

    // The pieces of `content`, its kind of its own.
    const QList<ContentPiece>& update(const QString& content);
    // The pieces of `content` shown as `kind`.
    const QList<ContentPiece>& update(const QString& content, TranscriptContentKind kind);

private:
    void cut(const QString& content, TranscriptContentKind kind, qsizetype markupEnd);
    void cutMarkup(const QString& content, qsizetype markupEnd);
    void cutText(const QString& content, qsizetype from);

    qsizetype m_length;
    PictureBound m_pictures;
    TranscriptContentKind m_kind = TranscriptContentKind::plainText;
    QList<ContentPiece> m_pieces;
    // The pieces of markup before the last, which nothing after them changes while the markup goes
    // on past where the last of them looked for its end; where they end, and the elements open
    // there.
    qsizetype m_settled = 0;
    qsizetype m_settledEnd = 0;
    qsizetype m_settledLimit = 0;
    OpenElements m_openAtSettledEnd;
};
