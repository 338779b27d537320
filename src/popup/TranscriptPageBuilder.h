#pragma once

#include "popup/ChatTurn.h"
#include "popup/ContentPieces.h"
#include "popup/TranscriptHtml.h"
#include "ui/HtmlPageContent.h"

#include <QHash>
#include <QList>
#include <map>

// The transcript as the page is given it: a block for the selection, then the blocks of each
// shown turn, each made again only when what it shows changed. An answer comes in pieces of about
// the piece length, each a block of its own and shown as it would be within the whole answer (what
// is open where one ends is opened again in the next: ContentPieces), so a long answer that
// streams in costs the page, and the cutting, only its last piece. Of an answer past the
// transcript's cap (TranscriptCap) the page shows the start and a line that says how to have the
// rest.
class TranscriptPageBuilder {
public:
    static constexpr qsizetype kPieceLength = 64 * 1024;

    explicit TranscriptPageBuilder(qsizetype pieceLength = kPieceLength);

    HtmlPageContent build(const TranscriptState& state);

private:
    struct Block {
        int index = 0;
        qsizetype piece = 0;
        // What the block shows: the query and reasoning with the first piece, the paste
        // suggestion with the last.
        ContentPiece content;
        QString query;
        QString thinking;
        std::optional<double> thinkingDuration;
        std::optional<QString> pastePreview;
        // The line under the last piece of a turn the cap cuts.
        QString cutNote;
        bool isSpreadsheetApp = false;
        QString html;

        bool shows(const Block& other) const;
    };

    void appendTurnBlocks(const TranscriptState& state, qsizetype index, QList<Block>& blocks);
    QString blockHtml(const Block& block) const;

    qsizetype m_pieceLength;
    std::optional<QString> m_selection;
    bool m_selectionInTable = false;
    QString m_selectionHtml;
    QList<Block> m_blocks;
    // Where each turn's piece is in m_blocks.
    QHash<std::pair<int, qsizetype>, qsizetype> m_blockAt;
    // The pieces of each shown turn's answer, cut again only from where they can have changed.
    std::map<int, ContentPieces> m_pieces;
};
