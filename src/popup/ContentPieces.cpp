#include "popup/ContentPieces.h"

#include "core/HtmlTagPattern.h"

namespace {

// Where a piece of text that begins at `from` ends when it is to be about `length` long: at a line
// end in its second half where there is one, never inside a character.
qsizetype textPieceEnd(QStringView text, qsizetype from, qsizetype length)
{
    if (text.size() - from <= length) {
        return text.size();
    }
    const qsizetype limit = from + length;
    const qsizetype secondHalf = from + length / 2;
    const qsizetype lineEnd = text.sliced(secondHalf, limit - secondHalf).lastIndexOf(u'\n');
    if (lineEnd >= 0) {
        return secondHalf + lineEnd + 1;
    }
    if (!text.at(limit - 1).isHighSurrogate()) {
        return limit;
    }
    // A character is never cut in two: it goes with the next piece, or takes a piece of its own.
    return limit - 1 > from ? limit - 1 : limit + 1;
}

// Where the markup of `content` ends: where an element that swallows the rest begins, if one does.
qsizetype markupEndOf(const QString& content, qsizetype swallowed)
{
    return swallowed < 0 ? content.size() : swallowed;
}

} // namespace

ContentPieces::ContentPieces(qsizetype length)
    : m_length(length)
{
}

const QList<ContentPiece>& ContentPieces::update(const QString& written)
{
    // The markup before the settled pieces' end swallows nothing in a content that goes on from the
    // last one either; as shown, it goes on from the last one shown too.
    const bool continues = m_kind == TranscriptContentKind::html && m_pictures.goesOn(written);
    const QString& content = m_pictures.update(written);
    const qsizetype markupEnd = markupEndOf(
        content, continues ? swallowingStart(content, m_settledEnd, m_openAtSettledEnd) : swallowingStart(content));
    const TranscriptContentKind kind = transcriptContentKind(content, markupEnd);
    // A tag that ended the last content unfinished can open an element that swallows the rest, and
    // so end the markup where a settled piece looked for its end.
    if (!continues || kind != TranscriptContentKind::html || markupEnd <= m_settledLimit) {
        m_settled = 0;
        m_settledEnd = 0;
        m_settledLimit = 0;
        m_openAtSettledEnd = OpenElements();
    }
    cut(content, kind, markupEnd);
    return m_pieces;
}

const QList<ContentPiece>& ContentPieces::update(const QString& written, TranscriptContentKind kind)
{
    m_pictures = PictureBound();
    // Text, and a table of text, hold no picture.
    const QString content = kind == TranscriptContentKind::html ? m_pictures.update(written) : written;
    m_settled = 0;
    m_settledEnd = 0;
    m_settledLimit = 0;
    m_openAtSettledEnd = OpenElements();
    cut(content, kind, kind == TranscriptContentKind::html ? markupEndOf(content, swallowingStart(content)) : 0);
    return m_pieces;
}

void ContentPieces::cut(const QString& content, TranscriptContentKind kind, qsizetype markupEnd)
{
    m_kind = kind;
    if (kind == TranscriptContentKind::base64Image) {
        m_pieces = {PictureBound().keeps(base64ImageAddress(content)) ? ContentPiece{kind, content} : ContentPiece{}};
        return;
    }
    if (kind == TranscriptContentKind::table || content.isEmpty()) {
        m_pieces = {{kind, content}};
        return;
    }
    m_pieces.resize(m_settled);
    if (kind == TranscriptContentKind::html) {
        cutMarkup(content, markupEnd);
    }
    cutText(content, kind == TranscriptContentKind::html ? markupEnd : 0);
}

void ContentPieces::cutMarkup(const QString& content, qsizetype markupEnd)
{
    const QStringView markup = QStringView(content).first(markupEnd);
    OpenElements& open = m_openAtSettledEnd;
    for (qsizetype at = m_settledEnd; at < markupEnd;) {
        const qsizetype end = markupPieceEnd(markup, at, m_length, open);
        // What the piece closes before its first text or element is not opened again.
        open.rewind(0);
        const QString reopening = open.reopening(markup, elementsHoldingContent(markup, at, end, open));
        m_pieces.append({TranscriptContentKind::html, content.mid(at, end - at), reopening});
        if (end < markupEnd) {
            takeTags(markup, at, end, open);
            m_settled = m_pieces.size();
            m_settledEnd = end;
            m_settledLimit = at + m_length;
        }
        at = end;
    }
}

void ContentPieces::cutText(const QString& content, qsizetype from)
{
    for (qsizetype at = from; at < content.size();) {
        const qsizetype end = textPieceEnd(content, at, m_length);
        m_pieces.append({TranscriptContentKind::plainText, content.mid(at, end - at)});
        at = end;
    }
}
