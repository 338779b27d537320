#include "popup/TranscriptText.h"

#include "QtPrinters.h"
#include "popup/TranscriptCap.h"

#include <gtest/gtest.h>

// What a plain field gets of the whole transcript: each block a paragraph as the reader sees it,
// nothing of the page's own markup (the blocks' boxes, the answer's escaped box, the paste
// button), and each answer's markup rendered to its text.
TEST(TranscriptTextTest, TheTranscriptReadsAsItsBlocksText)
{
    TranscriptState state;
    state.initialUserSelection = QStringLiteral("a < b & c");
    state.turns = {ChatTurn::begun(QStringLiteral("first <q>")), ChatTurn::begun(QStringLiteral("not answered")),
                   ChatTurn::begun(QStringLiteral("second")), ChatTurn::begun(QStringLiteral("picture"))};
    state.turns[0].response = QStringLiteral("<p>One <b>bold</b> &amp; <a href=\"https://x.example\">link</a></p>"
                                             "<ul><li>two</li><li>three</li></ul>");
    state.turns[0].thinking = QStringLiteral("hmm");
    state.turns[0].thinkingDuration = 1.0;
    state.turns[0].pastePreview = QStringLiteral("paste <i>this</i>");
    state.turns[2].response = QStringLiteral("plain 1 <2\n  kept as written");
    state.turns[3].response = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    for (ChatTurn& turn : state.turns) {
        turn.isStreaming = false;
    }

    EXPECT_EQ(transcriptReadableText(state).toStdString(),
              std::string("Selected Text\na < b & c\n\n"
                          "Query: first <q>\nOne bold & link\ntwo\nthree\n\n"
                          "Agent Suggestion (Paste):\npaste this\n\n"
                          "Query: second\nplain 1 <2\n  kept as written\n\n"
                          "Query: picture"));

    // A suggestion for a spreadsheet is a table of its lines and tabs, shown as written.
    state.isSpreadsheetApp = true;
    state.turns[0].pastePreview = QStringLiteral("<b>a</b>\tb\nc");
    EXPECT_TRUE(transcriptReadableText(state).contains(QStringLiteral("Agent Suggestion (Paste):\n<b>a</b>\tb\nc")));
}

// The page shows only the start of a long answer; the text holds all of it.
TEST(TranscriptTextTest, ALongAnswerIsThereWhole)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    QString answer;
    for (int word = 0; answer.size() <= TranscriptCap::kShownLength; ++word) {
        answer += QStringLiteral("<i>w%1</i> ").arg(word);
    }
    answer += QStringLiteral("<b>last</b>");
    state.turns[0].response = answer;
    state.turns[0].isStreaming = false;

    const QString text = transcriptReadableText(state);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Query: long\nw0 w1 ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" last")));
    EXPECT_FALSE(text.contains(u'<'));
}
