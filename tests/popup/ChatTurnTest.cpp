#include "popup/ChatTurn.h"

#include <gtest/gtest.h>

TEST(ChatTurn, ResponseChunksBecomeTextWhileTheTurnStreams)
{
    ChatTurn turn = ChatTurn::begun(QStringLiteral("q"));
    EXPECT_FALSE(turn.id.isNull());
    EXPECT_EQ(turn.response, std::nullopt);

    EXPECT_TRUE(turn.append(QStringLiteral("a<qrb_return>b<qrb_tab>c"), TurnContentKind::response));
    EXPECT_TRUE(turn.append(QStringLiteral("<qrb_shift_return>d<qrb_shift_tab>"), TurnContentKind::response));
    EXPECT_EQ(turn.response, QStringLiteral("a\nb\tc\nd\t"));
}

// A line that arrives after the turn was finished or stopped must not grow its answer; the
// reasoning and the paste suggestion are not bound to the stream in the same way.
TEST(ChatTurn, AFinishedTurnTakesNoMoreResponseButStillThinkingAndPastePreview)
{
    ChatTurn turn = ChatTurn::begun(QStringLiteral("q"));
    turn.append(QStringLiteral("answer"), TurnContentKind::response);
    turn.isStreaming = false;

    EXPECT_FALSE(turn.append(QStringLiteral(" more"), TurnContentKind::response));
    EXPECT_TRUE(turn.append(QStringLiteral("hmm"), TurnContentKind::thinking));
    EXPECT_TRUE(turn.append(QStringLiteral("<b>x</b>"), TurnContentKind::pastePreview));
    EXPECT_TRUE(turn.append(QStringLiteral("<qrb_return>"), TurnContentKind::pastePreview));

    EXPECT_EQ(turn.response, QStringLiteral("answer"));
    EXPECT_EQ(turn.thinking, QStringLiteral("hmm"));
    // Only an answer's typing tokens are turned into text.
    EXPECT_EQ(turn.pastePreview, QStringLiteral("<b>x</b><qrb_return>"));
}

TEST(ChatTurn, AnEmptyChunkStillStartsTheResponse)
{
    ChatTurn turn = ChatTurn::begun(QString());
    turn.append(QString(), TurnContentKind::response);
    EXPECT_EQ(turn.response, QString());
    EXPECT_FALSE(turn.hasResponse());
}

// A copy of the turns holds the answer while it streams on: taking the answer's own copy must
// leave it room for the lines that follow, or each of them copies the whole answer once more.
TEST(ChatTurn, AnAnswerSharedWithAViewIsCopiedOnceForTheLinesThatFollow)
{
    ChatTurn turn = ChatTurn::begun(QStringLiteral("q"));
    const QString line(1024, u'x');
    for (int lines = 0; lines < 200; ++lines) {
        turn.append(line, TurnContentKind::response);
    }
    const ChatTurn shown = turn;

    int copies = 0;
    for (int lines = 0; lines < 64; ++lines) {
        const QChar* before = turn.response->constData();
        const bool hadRoom = turn.response->capacity() - turn.response->size() >= line.size();
        turn.append(line, TurnContentKind::response);
        copies += turn.response->constData() != before || !hadRoom ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(shown.response->size(), 200 * line.size());
    EXPECT_EQ(turn.response->size(), 264 * line.size());
}
