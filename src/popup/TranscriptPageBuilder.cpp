#include "popup/TranscriptPageBuilder.h"

#include "ui/TranscriptEscaping.h"

namespace {

const QString kBlockStyle = QStringLiteral("background-color:rgba(0,0,0,0.00);");
const QString kOverflowNote =
    QStringLiteral("<div class='content-overflow-note'>This answer is long: the rest of it shows as plain text.</div>");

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
    Block block{state.turns.at(index), int(index), state.isSpreadsheetApp, false, {}};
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
            made.leavesRestToTail == block.leavesRestToTail && made.shown == block.shown) {
            block.html = made.html;
            return block;
        }
    }
    const ChatTurn& turn = state.turns.at(index);
    const std::optional<QString> thinking =
        turn.thinking.isEmpty() ? std::nullopt : std::optional(thinkingBlockHtml(turn));
    block.html = contentBlockHtml(QStringLiteral("Query: ") + escapeHTML(turn.query), response.left(end), thinking,
                                  kBlockStyle, turn.pastePreview, int(index), state.isSpreadsheetApp,
                                  isLong ? tailHolderHtml(isLast ? QString() : response.mid(end)) : QString());
    return block;
}
