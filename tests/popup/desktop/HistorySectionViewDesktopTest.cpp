#include "CapturedLog.h"
#include "PageProbe.h"
#include "TypingTarget.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "popup/HistorySectionView.h"

#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

class HistorySectionViewDesktopTest : public ::testing::Test {
protected:
    HistorySectionViewDesktopTest()
    {
        section.resize(400, 300);
        section.show();
    }
    static TranscriptState answered(const QString& response)
    {
        TranscriptState state;
        state.turns = {ChatTurn::begun(QStringLiteral("question <&>"))};
        state.turns[0].response = response;
        state.turns[0].isStreaming = false;
        return state;
    }
    QWidget* pageWidget() { return section.htmlView()->contentWidget(); }

    CapturedLog log;
    FakeWorkspace workspace;
    FakePasteboard pasteboard;
    HistorySectionView section{workspace, pasteboard, log.logger(), [](int) {}};
};

TEST_F(HistorySectionViewDesktopTest, NothingIsShownOrLoadedUntilThePopupIsAFollowUp)
{
    section.setTranscript(answered(QStringLiteral("hidden")), false);
    ASSERT_TRUE(waitUntil([&] { return !log.linesContaining(QStringLiteral("NOT Displaying")).isEmpty(); }));
    EXPECT_TRUE(section.isHidden());
    EXPECT_EQ(section.htmlView(), nullptr);
    EXPECT_FALSE(HTMLStringView::isEngineLoaded());

    section.setTranscript(answered(QStringLiteral("shown")), true);
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    EXPECT_FALSE(section.isHidden());
    EXPECT_GE(section.height(), 200);
}

TEST_F(HistorySectionViewDesktopTest, AStreamOfChangesRebuildsThePageOncePerTurnWithTheNewest)
{
    TranscriptState state = answered(QString());
    for (int chunk = 1; chunk <= 50; ++chunk) {
        state.turns[0].response = state.turns[0].response.value_or(QString()) + QStringLiteral("w%1 ").arg(chunk);
        section.setTranscript(state, true);
    }
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ Displaying")).size(), 1);
    PageProbe page(section.htmlView()->findChild<QWebEngineView*>());
    EXPECT_TRUE(page.waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('w50 ') >= 0")));
    EXPECT_TRUE(page.contentText().contains(QStringLiteral("Query: question <&>")));
}

TEST_F(HistorySectionViewDesktopTest, CtrlCCopiesTheSelectionOrTheWholeTranscriptsHtml)
{
    section.setTranscript(answered(QStringLiteral("<p id=\"p\">pick me</p>")), true);
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    PageProbe page(section.htmlView()->findChild<QWebEngineView*>());
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.getElementById('p') !== null")));

    QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.text(), section.combinedHistoryHtml());

    page.evaluate(QStringLiteral("getSelection().selectAllChildren(document.getElementById('p')); true"));
    ASSERT_TRUE(waitUntil([&] { return section.selectedText() == QStringLiteral("pick me"); }));
    QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("pick me"));

    const int writes = pasteboard.writes;
    QTest::keyClick(pageWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(pageWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.writes, writes);
}

} // namespace
