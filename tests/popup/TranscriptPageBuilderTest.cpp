#include "popup/TranscriptPageBuilder.h"

#include "QtPrinters.h"
#include "popup/TranscriptCap.h"
#include "ui/HtmlPageUpdate.h"

#include <gtest/gtest.h>

namespace {

ChatTurn answeredTurn(const QString& query, const QString& response)
{
    ChatTurn turn = ChatTurn::begun(query);
    turn.response = response;
    turn.isStreaming = false;
    return turn;
}

// Answers under the formatted length read on the page as they do in the copied transcript.
TEST(TranscriptPageBuilderTest, AShortTranscriptsBlocksAreTheWholeTranscript)
{
    TranscriptState state;
    state.initialUserSelection = QStringLiteral("picked <b>text</b>");
    state.turns = {answeredTurn(QStringLiteral("q0"), QStringLiteral("plain")),
                   ChatTurn::begun(QStringLiteral("not answered")),
                   answeredTurn(QStringLiteral("q2"), QStringLiteral("<i>marked</i>"))};
    state.turns[2].pastePreview = QStringLiteral("a\tb");
    for (const bool spreadsheet : {false, true}) {
        state.isSpreadsheetApp = spreadsheet;
        TranscriptPageBuilder builder;
        const HtmlPageContent content = builder.build(state);
        EXPECT_EQ(content.blocks.size(), 3);
        EXPECT_EQ(content.blocks.join(QString()), combinedHistoryHtml(state));
    }
}

// A long answer streaming in: each chunk reaches the page as its last piece alone (changed, or
// new), the pieces before staying as the page has them. The answer is formatted throughout and
// its every character is on the page; a turn after it leaves its pieces as they are.
TEST(TranscriptPageBuilderTest, ALongAnswerStreamsToThePageAsItsLastPieceAlone)
{
    constexpr qsizetype pieceLength = 1000;
    TranscriptPageBuilder builder(pieceLength);
    TranscriptState state;
    state.isPreviewEnabled = true;
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    HtmlPageContent shown;
    for (int chunk = 0; chunk < 400; ++chunk) {
        state.turns[0].append(QStringLiteral("<b>line %1</b> of the answer\n").arg(chunk), TurnContentKind::response);
        const HtmlPageUpdate update = HtmlPageUpdate::between(shown, builder.build(state));
        update.applyTo(shown);
        ASSERT_LE(update.blocks.size(), 2) << chunk;
        // The last piece escaped, and its block: never the whole answer.
        ASSERT_LT(update.blocks.join(QString()).size(), 6 * pieceLength) << chunk;
        ASSERT_GE(update.keep, shown.blocks.size() - 2) << chunk;
    }
    EXPECT_GT(shown.blocks.size(), 8);
    EXPECT_GT(shown.blocks.join(QString()).size(), 12 * pieceLength);
    const QString page = shown.blocks.join(QString());
    for (int chunk : {0, 200, 399}) {
        EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;line %1&lt;/b&gt;").arg(chunk))) << chunk;
    }
    EXPECT_FALSE(page.contains(QStringLiteral("<pre>"))) << "some of the answer is shown as its source";

    state.turns[0].isStreaming = false;
    state.turns.append(answeredTurn(QStringLiteral("next"), QStringLiteral("short")));
    const qsizetype longBlocks = shown.blocks.size();
    const HtmlPageUpdate next = HtmlPageUpdate::between(shown, builder.build(state));
    EXPECT_EQ(next.keep, longBlocks);
    EXPECT_EQ(next.blocks.size(), 1);
}

// However long an answer grows, the page shows at most the transcript's cap of each of its texts,
// then a line that says how to have the rest, and once past the cap the page is given nothing
// more of it; the copied transcript holds every character.
TEST(TranscriptPageBuilderTest, ThePageShowsEachTextOfAnAnswerUpToTheCapAndTheCopyAllOfIt)
{
    const QString huge = QStringLiteral("a line of the answer\n").repeated(4 * TranscriptCap::kShownLength / 21) +
                         QStringLiteral("THE END");
    struct Case {
        const char* what;
        TurnContentKind kind;
        const char* note;
    };
    for (const Case& c : {Case{"answer", TurnContentKind::response, "copies all of it."},
                          Case{"reasoning", TurnContentKind::thinking, "copies all of it."},
                          Case{"suggestion", TurnContentKind::pastePreview, "pastes all of its suggestion."}}) {
        SCOPED_TRACE(c.what);
        TranscriptState state;
        state.isPreviewEnabled = true;
        state.turns = {ChatTurn::begun(QStringLiteral("everything"))};
        state.turns[0].append(QStringLiteral("The answer."), TurnContentKind::response);
        state.turns[0].append(huge, c.kind);
        TranscriptPageBuilder builder;
        HtmlPageContent shown = builder.build(state);
        const QString page = shown.html();
        EXPECT_LT(page.size(), 2 * TranscriptCap::kShownLength);
        EXPECT_FALSE(page.contains(QStringLiteral("THE END")));
        EXPECT_TRUE(page.contains(QStringLiteral("Only the start of this answer is shown.")));
        EXPECT_TRUE(page.contains(QString::fromLatin1(c.note)));
        EXPECT_TRUE(combinedHistoryHtml(state).contains(QStringLiteral("THE END")));

        state.turns[0].append(huge, c.kind);
        const HtmlPageUpdate update = HtmlPageUpdate::between(shown, builder.build(state));
        EXPECT_TRUE(update.blocks.isEmpty());
    }
}

} // namespace
