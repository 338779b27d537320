/*
 * Turns the popup's thread into the transcript's HTML. combinedHistoryHtml picks the turns to show
 * and builds a block for each; a block's content is classified, split into pieces and rendered
 * piece by piece according to kind, then wrapped with its label, reasoning and paste box. Text is
 * escaped where it is turned into markup, and the results are joined without further escaping, so
 * whoever calls the block functions must pass labels and other ready-made markup already escaped.
 */
#include "popup/TranscriptHtml.h"

#include "core/HtmlTagPattern.h"
#include "core/OpenElements.h"
#include "platform/ShallowMarkup.h"
#include "popup/ContentPieces.h"
#include "ui/HtmlPayload.h"
#include "ui/Linkify.h"
#include "ui/SandboxedMarkup.h"
#include "ui/TranscriptEscaping.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kBlockStyle = QStringLiteral("background-color:rgba(0,0,0,0.00);");

QString pasteBoxHtml(const QString& preview, int turnIndex, bool isSpreadsheetApp)
{
    // In a spreadsheet the suggestion becomes a table even when it holds tags or an image address;
    // elsewhere its own content decides.
    const TranscriptContentKind kind = isSpreadsheetApp ? TranscriptContentKind::table : transcriptContentKind(preview);
    return QStringLiteral("<div style=\"border: 1px solid #ccc; padding: 10px; margin-top: 10px; border-radius: 4px; "
                          "background-color: transparent;\">\n"
                          "    <strong class='agent-suggestion-label'>Agent Suggestion (Paste):</strong>\n"
                          "    <div class='agent-paste-suggestion-content'>\n        ") +
           renderContentHtml(preview, kind) + QStringLiteral("\n    </div>\n    <button\n        data-turn-index=\"") +
           escapeHTML(QString::number(turnIndex)) +
           QStringLiteral("\"\n        style=\"margin-top: 8px; padding: 5px 10px; font-size: 0.85em; color: white; "
                          "background-color: #007bff; border: none; border-radius: 3px; cursor: pointer;\">\n"
                          "        Paste to App\n    </button>\n</div>");
}

// The padding sign is not included, because isDataImageAddress accepts it only at the end.
bool isBase64Character(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// Covers subtypes such as "svg+xml" and "x-icon"; the semicolon is left out, so the scan stops
// where the encoding begins.
bool isMediaTypeCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           c == u'.';
}

// The whole text is one "data:image/<type>;base64,<data>" address: prose that only mentions one,
// or a ";base64," anywhere, is text.
bool isDataImageAddress(QStringView content)
{
    // In "data:image/png;base64,AAAA==" the type starts at 11 and ends at 14, the data runs from
    // 22 to 26, and two padding signs bring `at` to 28, the size, so it is an address.
    static const QLatin1StringView prefix("data:image/");
    static const QLatin1StringView encoding(";base64,");
    if (!content.startsWith(prefix)) {
        return false;
    }
    qsizetype at = prefix.size();
    const qsizetype typeStart = at;
    while (at < content.size() && isMediaTypeCharacter(content[at])) {
        ++at;
    }
    // An empty type fails here, and so does any parameter standing between the type and
    // ";base64,".
    if (at == typeStart || !content.sliced(at).startsWith(encoding)) {
        return false;
    }
    at += encoding.size();
    const qsizetype dataStart = at;
    while (at < content.size() && isBase64Character(content[at])) {
        ++at;
    }
    const qsizetype dataEnd = at;
    // At most two padding signs are taken; a third, or anything else left over, keeps `at` short
    // of the end and makes the content text.
    while (at < content.size() && at - dataEnd < 2 && content[at] == u'=') {
        ++at;
    }
    return dataEnd > dataStart && at == content.size();
}

} // namespace

QString combinedHistoryHtml(const TranscriptState& state)
{
    QString html;
    if (state.initialUserSelection && !state.initialUserSelection->isEmpty()) {
        html += contentBlockHtml(QStringLiteral("Selected Text"), *state.initialUserSelection, std::nullopt,
                                 kBlockStyle, std::nullopt, std::nullopt, state.isSpreadsheetApp);
    }
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        if (!isShownInTranscript(state, index)) {
            continue;
        }
        const ChatTurn& turn = state.turns.at(index);
        const std::optional<QString> thinking =
            turn.thinking.isEmpty() ? std::nullopt : std::optional(thinkingBlockHtml(turn));
        // The label is inserted as markup, so the query is escaped here. A turn in progress
        // without an answer yet gets a block with empty content.
        html += contentBlockHtml(QStringLiteral("Query: ") + escapeHTML(turn.query), turn.response.value_or(QString()),
                                 thinking, kBlockStyle, turn.pastePreview, int(index), state.isSpreadsheetApp);
    }
    return html;
}

bool isShownInTranscript(const TranscriptState& state, qsizetype index)
{
    const ChatTurn& turn = state.turns.at(index);
    // Only the last turn can count as in progress; a streaming flag on an earlier one does not
    // show it.
    const bool inProgress = index == state.turns.size() - 1 && turn.isStreaming && state.isPreviewEnabled;
    return inProgress || turn.hasResponse();
}

QString contentBlockHtml(const QString& label, const QString& content, const std::optional<QString>& thinkingHtml,
                         const QString& style, const std::optional<QString>& pastePreview, std::optional<int> turnIndex,
                         bool isSpreadsheetApp)
{
    return renderedContentBlockHtml(label, renderContentHtml(content, transcriptContentKind(content)), thinkingHtml,
                                    style, pastePreview, turnIndex, isSpreadsheetApp);
}

// Label, style, reasoning, content and afterContent go in exactly as given; only the suggestion is
// rendered here. The style stands in a single-quoted attribute, so it must not contain a single
// quote.
QString renderedContentBlockHtml(const QString& label, const QString& contentHtml,
                                 const std::optional<QString>& thinkingHtml, const QString& style,
                                 const std::optional<QString>& pastePreview, std::optional<int> turnIndex,
                                 bool isSpreadsheetApp, const QString& afterContent)
{
    QString html;
    if (label.isEmpty()) {
        html = QStringLiteral("<div class='content-wrapper content-continued' style='") + style +
               QStringLiteral("'>\n    ");
    } else {
        html = QStringLiteral("<div class='content-wrapper' style='") + style +
               QStringLiteral("'>\n    <div class='content-label'>") + label + QStringLiteral("</div>\n    ");
    }
    html += thinkingHtml.value_or(QString()) + QStringLiteral("\n    <div>") + contentHtml + QStringLiteral("</div>") +
            afterContent + QStringLiteral("\n</div>");
    if (pastePreview && !pastePreview->isEmpty()) {
        // Without an index the button would carry 0, the first turn's position, so a block with a
        // suggestion needs its turn's index.
        html += pasteBoxHtml(*pastePreview, turnIndex.value_or(0), isSpreadsheetApp);
    }
    return html;
}

TranscriptContentKind transcriptContentKind(const QString& content)
{
    // A negative start means that nothing swallows the rest, and the whole content is searched for
    // a tag.
    const qsizetype swallowed = swallowingStart(content);
    return transcriptContentKind(content, swallowed < 0 ? content.size() : swallowed);
}

// `markupEnd` must lie between 0 and the content's size, as first() requires. The image test comes
// first and looks at the whole content, whatever `markupEnd` is; a tag beyond `markupEnd` does not
// make the content markup.
TranscriptContentKind transcriptContentKind(const QString& content, qsizetype markupEnd)
{
    if (isDataImageAddress(QStringView(content).trimmed())) {
        return TranscriptContentKind::base64Image;
    }
    return containsHtmlTag(QStringView(content).first(markupEnd)) ? TranscriptContentKind::html
                                                                  : TranscriptContentKind::plainText;
}

QString renderContentHtml(const QString& content, TranscriptContentKind kind)
{
    QString html;
    // The piece length spans the whole content, and is 1 for an empty one so that it is never
    // zero. The results are still joined in a loop, since markup followed by a part shown as text
    // needs more than one piece.
    ContentPieces whole(std::max<qsizetype>(content.size(), 1));
    for (const ContentPiece& piece : whole.update(content, kind)) {
        html += contentPieceHtml(piece);
    }
    return html;
}

QList<ContentPiece> contentPieces(const QString& content, qsizetype length)
{
    return ContentPieces(length).update(content);
}

QString contentPieceHtml(const ContentPiece& piece)
{
    const QString& content = piece.text;
    switch (piece.kind) {
    case TranscriptContentKind::plainText:
        return QStringLiteral("<pre>") + linkifyAndEscapeHTML(content, true) + QStringLiteral("</pre>");
    case TranscriptContentKind::html:
        return sandboxedMarkupHtml(piece.reopening + content);
    case TranscriptContentKind::base64Image:
        // The source is outside text: a quote in it must not end the attribute.
        return QStringLiteral("<img src=\"") + escapeHTML(base64ImageAddress(content)) +
               QStringLiteral("\" style=\"max-width:100%;height:auto;border-radius:3px;\">");
    case TranscriptContentKind::table:
        return spreadsheetTableHtml(content);
    }
    // The cases above return for all four kinds, so this serves only a value outside the
    // enumeration. Without a default case, compilers can warn when a new kind is not handled.
    return QString();
}

QString base64ImageAddress(const QString& content)
{
    // Only the start of the address is checked here; the full check is isDataImageAddress. Content
    // without that start is taken as bare base64 data, so "AAAA" becomes
    // "data:image/png;base64,AAAA".
    const QString address = content.trimmed();
    return address.startsWith(QLatin1String("data:image/")) ? address
                                                            : QStringLiteral("data:image/png;base64,") + content;
}

QString sandboxedMarkupHtml(const QString& markup)
{
    // The check sees the markup as it came, before any element is left out, and a match returns
    // early, so such content never gets into the box as markup.
    if (containsExternalResourceTag(markup)) {
        return networkMarkupAsText(markup);
    }
    // The page lays out every element, at kilobytes each: past the depth a page nests no deeper,
    // elements that never close would go on costing that, one beside the other, for a line of
    // text each. Left out there, their text stays, on lines of its own where blocks put it.
    const QString shallow = shallowMarkup(markup, int(OpenElements::kDeepestShown), RawTextReading::asText);
    return sandboxedMarkupBox(linkifyAndEscapeHTML(shallow, false));
}

QString thinkingBlockHtml(const ChatTurn& turn)
{
    // A missing duration means the reasoning is still going on: the details are open then, and
    // collapsed once the duration is known. Seconds are rounded to the nearest whole, so 2.5 gives
    // "Thought for 3s" and 0.4 gives "Thought for 0s".
    const bool thinking = !turn.thinkingDuration;
    const QString summary = thinking ? QStringLiteral("Thinking…")
                                     : QStringLiteral("Thought for ") +
                                           QString::number(std::lround(*turn.thinkingDuration)) + QStringLiteral("s");
    const QString body = QStringLiteral("<pre>") + linkifyAndEscapeHTML(turn.thinking, true) + QStringLiteral("</pre>");
    return QStringLiteral("<details ") + (thinking ? QStringLiteral("open") : QString()) +
           QStringLiteral(">\n    <summary style='cursor:pointer;color:#777;margin-bottom:0.5em;'>") + summary +
           QStringLiteral("</summary>\n    <pre style='color:#777; font-style:italic;'>") + body +
           QStringLiteral("</pre>\n</details>");
}

QString spreadsheetTableHtml(const QString& text)
{
    QString html = QStringLiteral("<table>");
    // Splitting keeps empty parts, so columns stay aligned: "a", two tabs and "b" give three
    // cells, the middle one empty. A line feed at the end adds a row with one empty cell, and so
    // does an empty text. Trimming each cell also removes the carriage return of a Windows line
    // ending.
    for (const QString& line : text.split(u'\n')) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : line.split(u'\t')) {
            html += QStringLiteral("<td>") + linkifyAndEscapeHTML(cell.trimmed(), true) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}
