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
        EXPECT_TRUE(content.tail.isEmpty());
    }
}

TEST(TranscriptPageBuilderTest, TheFormattedStartEndsAtALineBreakNearTheLengthAndNeverInsideACharacter)
{
    struct Case {
        const char* what;
        QString text;
        qsizetype end;
    };
    const QString pair = QStringLiteral("\U0001F9D9");
    const QList<Case> cases{
        {"short", QStringLiteral("0123456789"), 10},
        {"a line break in the second half", QStringLiteral("012345\n789abcdef"), 7},
        {"a line break only in the first half", QStringLiteral("01\n3456789abcdef"), 10},
        {"no line break", QStringLiteral("0123456789abcdef"), 10},
        {"a character across the length", QStringLiteral("012345678") + pair + QStringLiteral("bcdef"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TranscriptPageBuilder::formattedEnd(c.text, 10), c.end);
    }
}

// A long answer streaming in: once past the formatted length, each chunk reaches the page as the
// tail's new text alone, with a line that says the rest is text; the answer's every character is
// on the page. A turn after it takes the tail over, and the long one keeps its rest as text.
TEST(TranscriptPageBuilderTest, ALongAnswerStreamsToThePageAsItsNewTextAlone)
{
    constexpr qsizetype formatted = 1000;
    TranscriptPageBuilder builder(formatted);
    TranscriptState state;
    state.isPreviewEnabled = true;
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    HtmlPageContent shown;
    qsizetype carried = 0;
    QString answer;
    for (int chunk = 0; chunk < 200; ++chunk) {
        const QString text = QStringLiteral("line %1 <of> the answer\n").arg(chunk);
        answer += text;
        state.turns[0].append(text, TurnContentKind::response);
        const HtmlPageContent wanted = builder.build(state);
        const HtmlPageUpdate update = HtmlPageUpdate::between(shown, wanted);
        update.applyTo(shown);
        carried += update.blocks.join(QString()).size() + update.tail.size();
        if (answer.size() > formatted + 200) {
            ASSERT_TRUE(update.blocks.isEmpty()) << chunk;
            ASSERT_EQ(update.tail, text) << chunk;
        }
    }
    ASSERT_EQ(shown.blocks.size(), 1);
    EXPECT_TRUE(shown.blocks.at(0).contains(QStringLiteral("the rest of it shows as plain text")));
    EXPECT_TRUE(shown.blocks.at(0).contains(QStringLiteral("class='content-tail'")));
    EXPECT_TRUE(answer.endsWith(shown.tail));
    EXPECT_LT(carried, 100 * formatted) << "the whole answer was sent again and again";

    state.turns[0].isStreaming = false;
    state.turns.append(answeredTurn(QStringLiteral("next"), QStringLiteral("short")));
    const HtmlPageContent after = builder.build(state);
    EXPECT_TRUE(after.tail.isEmpty());
    EXPECT_TRUE(after.blocks.at(0).contains(QStringLiteral("line 199 &lt;of&gt; the answer")));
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
        EXPECT_TRUE(update.tail.isEmpty());
    }
}

} // namespace
