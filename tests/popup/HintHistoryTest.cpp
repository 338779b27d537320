/*
 * Checks the list of past questions and the navigator that walks it. The navigator gets the list
 * with each call and keeps just its position and the text typed before the first step up, so the
 * order of calls decides every result.
 */
#include "popup/HintHistory.h"
#include "popup/HintHistoryNavigator.h"

#include "CapturedLog.h"

#include <gtest/gtest.h>

TEST(HintHistory, RepeatsOnlyOfTheNewestEntryAreDropped)
{
    HintHistory history;
    // The second "a" and the empty text are dropped. The "a" after "b" is kept because the newest
    // entry is then "b"; the last one repeats it and goes.
    for (const char* query : {"a", "a", "", "b", "a", "a"}) {
        history.record(QString::fromUtf8(query));
    }
    EXPECT_EQ(history.entries(), (QStringList{"a", "b", "a"}));
}

TEST(HintHistoryNavigator, StepsUpToTheOldestAndDownBackToWhatWasTyped)
{
    CapturedLog log;
    HintHistoryNavigator navigator(log.logger());
    const QStringList history{"a", "b"};

    EXPECT_EQ(navigator.up(history, QStringLiteral("typed")), QStringLiteral("b"));
    EXPECT_EQ(navigator.up(history, QStringLiteral("b")), QStringLiteral("a"));
    // At the oldest entry the index stays at 0, so the next down leads to "b".
    EXPECT_EQ(navigator.up(history, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Already at the oldest history item (index 0).")).size(), 1);
    EXPECT_EQ(navigator.index(), 0);

    EXPECT_EQ(navigator.down(history), QStringLiteral("b"));
    // Stepping past the newest entry returns the draft and clears the walk.
    EXPECT_EQ(navigator.down(history), QStringLiteral("typed"));
    EXPECT_EQ(navigator.index(), std::nullopt);
    EXPECT_EQ(navigator.originalInput(), QString());
    EXPECT_EQ(navigator.down(history), std::nullopt);
}

TEST(HintHistoryNavigator, NothingMovesWithoutHistoryOrBeforeTheFirstUp)
{
    CapturedLog log;
    HintHistoryNavigator navigator(log.logger());
    EXPECT_EQ(navigator.down(QStringList{"a"}), std::nullopt);
    EXPECT_EQ(navigator.up(QStringList(), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(navigator.index(), std::nullopt);
}

// An edit ends the walk, so the next up starts at the newest entry and saves the new text.
TEST(HintHistoryNavigator, AnEditStartsTheWalkAgainFromTheNewest)
{
    CapturedLog log;
    HintHistoryNavigator navigator(log.logger());
    const QStringList history{"a", "b", "c"};
    navigator.up(history, QStringLiteral("one"));
    navigator.up(history, QStringLiteral("c"));
    navigator.end();

    EXPECT_EQ(navigator.up(history, QStringLiteral("two")), QStringLiteral("c"));
    EXPECT_EQ(navigator.down(history), QStringLiteral("two"));
}
