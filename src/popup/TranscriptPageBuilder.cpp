/*
 * Turns a transcript state into the HTML blocks of a page and keeps the blocks of the previous
 * call wherever their inputs are the same. build puts the selection first, forgets the cut pieces
 * of turns that are gone or hidden, and has appendTurnBlocks add the blocks of each shown turn.
 * That step compares each new block with its predecessor and calls blockHtml only where they
 * differ. The blocks and index of one call are the cache of the next, so both are replaced
 * together, after the last turn is done.
 */
#include "popup/TranscriptPageBuilder.h"

#include "popup/TranscriptCap.h"
#include "ui/TranscriptEscaping.h"

namespace {

const QString kBlockStyle = QStringLiteral("background-color:rgba(0,0,0,0.00);");

QString cutNoteHtml(const ChatTurn& turn)
{
    QString note =
        QStringLiteral("Only the start of this answer is shown. Ctrl+C with nothing selected copies all of it");
    // The text so far has no full stop, so each branch has to end the sentence.
    note +=
        turn.pastePreview ? QStringLiteral(", and Paste to App pastes all of its suggestion.") : QStringLiteral(".");
    return QStringLiteral("<div class='content-cut-note'>") + note + QStringLiteral("</div>");
}

} // namespace

TranscriptPageBuilder::TranscriptPageBuilder(qsizetype pieceLength)
    : m_pieceLength(pieceLength)
{
}

// Compares what blockHtml reads and leaves out html, which the new block does not have yet. A
// field that comes to affect the HTML must be added here too, or a stale block is kept.
bool TranscriptPageBuilder::Block::shows(const Block& other) const
{
    return index == other.index && piece == other.piece && isSpreadsheetApp == other.isSpreadsheetApp &&
           query == other.query && thinking == other.thinking && thinkingDuration == other.thinkingDuration &&
           pastePreview == other.pastePreview && cutNote == other.cutNote && content == other.content;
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
    // The size test stands first, so isShownInTranscript is not asked about an index past the end
    // of a thread that got shorter.
    std::erase_if(m_pieces, [&](const auto& turn) {
        return turn.first >= state.turns.size() || !isShownInTranscript(state, turn.first);
    });
    QList<Block> blocks;
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        if (isShownInTranscript(state, index)) {
            appendTurnBlocks(state, index, blocks);
        }
    }
    // Not earlier: appendTurnBlocks finds the previous blocks through this index.
    m_blockAt.clear();
    for (qsizetype at = 0; at < blocks.size(); ++at) {
        m_blockAt.insert({blocks.at(at).index, blocks.at(at).piece}, at);
        content.blocks.append(blocks.at(at).html);
    }
    m_blocks = blocks;
    return content;
}

void TranscriptPageBuilder::appendTurnBlocks(const TranscriptState& state, qsizetype index, QList<Block>& blocks)
{
    const ChatTurn& whole = state.turns.at(index);
    const ChatTurn turn = TranscriptCap::shownTurn(whole);
    const QList<ContentPiece>& pieces =
        m_pieces.try_emplace(int(index), m_pieceLength).first->second.update(turn.response.value_or(QString()));
    for (qsizetype piece = 0; piece < pieces.size(); ++piece) {
        Block block;
        block.index = int(index);
        block.piece = piece;
        block.content = pieces.at(piece);
        block.isSpreadsheetApp = state.isSpreadsheetApp;
        if (piece == 0) {
            block.query = turn.query;
            block.thinking = turn.thinking;
            block.thinkingDuration = turn.thinkingDuration;
        }
        // Of three pieces, 0 carries the query, 2 the suggestion and 1 only content; a single
        // piece carries all of it. When a fourth arrives, piece 2 gives up its suggestion and is
        // therefore made again.
        if (piece == pieces.size() - 1) {
            block.pastePreview = turn.pastePreview;
            block.cutNote = TranscriptCap::isCut(whole) ? cutNoteHtml(whole) : QString();
        }
        const qsizetype made = m_blockAt.value({block.index, piece}, -1);
        block.html = made >= 0 && m_blocks.at(made).shows(block) ? m_blocks.at(made).html : blockHtml(block);
        blocks.append(block);
    }
}

QString TranscriptPageBuilder::blockHtml(const Block& block) const
{
    const bool first = block.piece == 0;
    const QString label = first ? QStringLiteral("Query: ") + escapeHTML(block.query) : QString();
    std::optional<QString> thinking;
    if (first && !block.thinking.isEmpty()) {
        ChatTurn turn;
        turn.thinking = block.thinking;
        turn.thinkingDuration = block.thinkingDuration;
        thinking = thinkingBlockHtml(turn);
    }
    return renderedContentBlockHtml(label, contentPieceHtml(block.content), thinking, kBlockStyle, block.pastePreview,
                                    block.index, block.isSpreadsheetApp, block.cutNote);
}
