#pragma once

#include "popup/ChatTurn.h"
#include "popup/TranscriptHtml.h"
#include "ui/HtmlPageContent.h"

#include <QList>

// The transcript as the page is given it: a block for the selection, then one for each shown
// turn, made again only when what it shows changed. An answer longer than the formatted length
// shows its start formatted and, after a line that says so, the rest as text; the last turn's
// rest is the page's tail, so a long answer that streams in costs the page only its new text. Of
// an answer past the transcript's cap (TranscriptCap) the page shows the start and a line that
// says how to have the rest.
class TranscriptPageBuilder {
public:
    static constexpr qsizetype kFormattedLength = 64 * 1024;

    explicit TranscriptPageBuilder(qsizetype formattedLength = kFormattedLength);

    HtmlPageContent build(const TranscriptState& state);

    // Where the formatted start of `response` ends: at a line break near the length where there
    // is one, never inside a character.
    static qsizetype formattedEnd(const QString& response, qsizetype formattedLength);

private:
    struct Block {
        // The turn as far as its block shows it: its answer cut to the formatted start when the
        // block leaves the rest to the tail.
        ChatTurn shown;
        int index = 0;
        bool isSpreadsheetApp = false;
        bool leavesRestToTail = false;
        // Part of the turn is left out.
        bool isCut = false;
        QString html;
    };

    Block turnBlock(const TranscriptState& state, qsizetype index, bool isLast, QString& tail);

    qsizetype m_formattedLength;
    std::optional<QString> m_selection;
    bool m_selectionInTable = false;
    QString m_selectionHtml;
    QList<Block> m_blocks;
};
