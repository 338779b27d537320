#include "popup/TranscriptPageBuilder.h"

#include "popup/TranscriptCap.h"
#include "ui/TranscriptEscaping.h"

namespace {

const QString kBlockStyle = QStringLiteral("background-color:rgba(0,0,0,0.00);");
const QString kOverflowNote =
    QStringLiteral("<div class='content-overflow-note'>This answer is long: the rest of it shows as plain text.</div>");

QString cutNoteHtml(const ChatTurn& turn)
{
    QString note =
        QStringLiteral("Only the start of this answer is shown. Ctrl+C with nothing selected copies all of it");
    note +=
        turn.pastePreview ? QStringLiteral(", and Paste to App pastes all of its suggestion.") : QStringLiteral(".");
    return QStringLiteral("<div class='content-cut-note'>") + note + QStringLiteral("</div>");
}

// Where the rest of a long answer goes, filled by the page when it is the page's tail.
QString tailHolderHtml(const QString& rest)
{
    QString html = kOverflowNote + QStringLiteral("<div class='content-tail'>");
    if (!rest.isEmpty()) {
        html += QStringLiteral("<pre class='tail-piece'>") + escapeHTML(rest) + QStringLiteral("</pre>");
    }
    return html + QStringLiteral("</div>");
}

} // namespace

TranscriptPageBuilder::TranscriptPageBuilder(qsizetype formattedLength)
    : m_formattedLength(formattedLength)
{
}

qsizetype TranscriptPageBuilder::formattedEnd(const QString& response, qsizetype formattedLength)
{
    if (response.size() <= formattedLength) {
        return response.size();
    }
    const qsizetype lineEnd = response.lastIndexOf(u'\n', formattedLength - 1);
    if (lineEnd >= formattedLength / 2) {
        return lineEnd + 1;
    }
    return response.at(formattedLength - 1).isHighSurrogate() ? formattedLength - 1 : formattedLength;
}

HtmlPageContent TranscriptPageBuilder::build(const TranscriptState& state)
{
    HtmlPageContent content;
    if (state.initialUserSelection && !state.initialUserSelection->isEmpty()) {
        if (m_selection != state.initialUserSelection || m_selectionInTable != state.isSpreadsheetApp) {
            m_selection = state.initialUserSelection;
            m_selectionInTable = state.isSpreadsheetApp;
            m_selectionHtml = contentBlockHtml(QStringLiteral("Selected Text"), *m_selection, std::nullopt, kBlockStyle,
                                               std::nullopt, std::nullopt, state.isSpreadsheetApp);
        }
        content.blocks.append(m_selectionHtml);
    }
    QList<qsizetype> shown;
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        if (isShownInTranscript(state, index)) {
            shown.append(index);
        }
    }
    QList<Block> blocks;
    for (const qsizetype index : shown) {
        blocks.append(turnBlock(state, index, index == shown.last(), content.tail));
        content.blocks.append(blocks.last().html);
    }
    m_blocks = blocks;
    return content;
}

TranscriptPageBuilder::Block TranscriptPageBuilder::turnBlock(const TranscriptState& state, qsizetype index,
                                                              bool isLast, QString& tail)
{
    const ChatTurn& turn = state.turns.at(index);
    Block block{TranscriptCap::shownTurn(turn), int(index), state.isSpreadsheetApp, false,
                TranscriptCap::isCut(turn),     {}};
    const QString response = block.shown.response.value_or(QString());
    const qsizetype end = formattedEnd(response, m_formattedLength);
    const bool isLong = end < response.size();
    if (isLong && isLast) {
        tail = response.mid(end);
        block.shown.response = response.left(end);
        block.leavesRestToTail = true;
    }
    for (const Block& made : std::as_const(m_blocks)) {
        if (made.index == block.index && made.isSpreadsheetApp == block.isSpreadsheetApp &&
            made.leavesRestToTail == block.leavesRestToTail && made.isCut == block.isCut && made.shown == block.shown) {
            block.html = made.html;
            return block;
        }
    }
    const ChatTurn& shown = block.shown;
    const std::optional<QString> thinking =
        shown.thinking.isEmpty() ? std::nullopt : std::optional(thinkingBlockHtml(shown));
    QString afterContent = isLong ? tailHolderHtml(isLast ? QString() : response.mid(end)) : QString();
    if (block.isCut) {
        afterContent += cutNoteHtml(turn);
    }
    block.html = contentBlockHtml(QStringLiteral("Query: ") + escapeHTML(turn.query), response.left(end), thinking,
                                  kBlockStyle, shown.pastePreview, int(index), state.isSpreadsheetApp, afterContent);
    return block;
}
