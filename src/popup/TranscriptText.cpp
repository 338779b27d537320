#include "popup/TranscriptText.h"

#include "core/HtmlTagPattern.h"
#include "platform/HtmlReadableText.h"
#include "platform/Workspace.h"
#include "ui/LinkDetector.h"
#include "ui/TranscriptEscaping.h"

#include <algorithm>

namespace {

// Text escaped, with the links a reader would click made links an editor keeps.
QString linkedText(const QString& text)
{
    QString html;
    qsizetype copied = 0;
    for (const LinkDetector::Match& match : LinkDetector::matches(text)) {
        html += escapeHTML(text.mid(copied, match.start - copied));
        const QString shown = escapeHTML(text.mid(match.start, match.length));
        const std::optional<QUrl> target = Workspace::openableUrl(QUrl(match.target));
        html += target ? QStringLiteral("<a href=\"") + escapeHTML(target->toString(QUrl::FullyEncoded)) +
                             QStringLiteral("\">") + shown + QStringLiteral("</a>")
                       : shown;
        copied = match.start + match.length;
    }
    return html + escapeHTML(text.mid(copied));
}

QString paragraphHtml(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        line = linkedText(line);
    }
    return QStringLiteral("<p>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

// Rows at line feeds and cells at tabs, as the page shows a suggestion for a spreadsheet.
QString tableHtml(const QString& text)
{
    QString html = QStringLiteral("<table>");
    for (const QString& line : text.split(u'\n')) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : line.split(u'\t')) {
            html += QStringLiteral("<td>") + linkedText(cell.trimmed()) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// What the page shows of a piece of a content: markup rendered, markup that would load from the
// network shown as the text it is; an image is only seen.
ReadableMarkup readablePiece(const ContentPiece& piece)
{
    switch (piece.kind) {
    case TranscriptContentKind::base64Image:
        // The writer keeps only a picture held in the address itself.
        return {QString(), htmlReadableMarkup(QStringLiteral("<img src=\"") + escapeHTML(piece.text.trimmed()) +
                                              QStringLiteral("\">"))
                               .html};
    case TranscriptContentKind::html:
        if (!containsExternalResourceTag(piece.text)) {
            return htmlReadableMarkup(piece.text);
        }
        break;
    case TranscriptContentKind::plainText:
    case TranscriptContentKind::table:
        break;
    }
    return {piece.text, paragraphHtml(piece.text)};
}

// What the page shows of one content: markup rendered up to an element that would swallow the
// rest, and only the pictures within their bound (ContentPieces).
ReadableMarkup readableContent(const QString& content, TranscriptContentKind kind)
{
    switch (kind) {
    case TranscriptContentKind::table:
        return {content, tableHtml(content)};
    case TranscriptContentKind::plainText:
        return {content, paragraphHtml(content)};
    case TranscriptContentKind::base64Image:
    case TranscriptContentKind::html:
        break;
    }
    ReadableMarkup readable;
    for (const ContentPiece& piece : contentPieces(content, std::max<qsizetype>(content.size(), 1))) {
        const ReadableMarkup part = readablePiece(piece);
        readable.text += part.text;
        readable.html += part.html;
    }
    return readable;
}

class CopyBuilder {
public:
    explicit CopyBuilder(const std::function<bool()>& givenUp)
        : m_givenUp(givenUp)
    {
    }

    // False, with nothing added, once the copy is given up.
    bool add(const QString& label, const QString& content, TranscriptContentKind kind)
    {
        if (m_givenUp && m_givenUp()) {
            return false;
        }
        const ReadableMarkup readable = readableContent(content, kind);
        m_text.append(readable.text.isEmpty() ? label : label + u'\n' + readable.text);
        m_html += QStringLiteral("<p>") + escapeHTML(label) + QStringLiteral("</p>") + readable.html;
        return true;
    }

    TranscriptCopy copy() const
    {
        // Without it, an editor may read the bytes in a legacy encoding.
        return {m_text.join(QStringLiteral("\n\n")), QStringLiteral("<meta charset=\"utf-8\">") + m_html};
    }

private:
    const std::function<bool()>& m_givenUp;
    QStringList m_text;
    QString m_html;
};

} // namespace

std::optional<TranscriptCopy> transcriptReadableCopy(const TranscriptState& state, const std::function<bool()>& givenUp)
{
    CopyBuilder copy(givenUp);
    if (state.initialUserSelection && !state.initialUserSelection->isEmpty()) {
        const QString& selection = *state.initialUserSelection;
        if (!copy.add(QStringLiteral("Selected Text"), selection, transcriptContentKind(selection))) {
            return std::nullopt;
        }
    }
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        if (!isShownInTranscript(state, index)) {
            continue;
        }
        const ChatTurn& turn = state.turns.at(index);
        const QString response = turn.response.value_or(QString());
        if (!copy.add(QStringLiteral("Query: ") + turn.query, response, transcriptContentKind(response))) {
            return std::nullopt;
        }
        if (turn.pastePreview && !turn.pastePreview->isEmpty()) {
            const QString& preview = *turn.pastePreview;
            const TranscriptContentKind kind =
                state.isSpreadsheetApp ? TranscriptContentKind::table : transcriptContentKind(preview);
            if (!copy.add(QStringLiteral("Agent Suggestion (Paste):"), preview, kind)) {
                return std::nullopt;
            }
        }
    }
    return copy.copy();
}
