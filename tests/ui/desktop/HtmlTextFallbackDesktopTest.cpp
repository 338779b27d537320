#include "ui/HtmlTextFallback.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A transcript of `turns` answered questions, each a few dozen lines long.
QString transcript(int turns)
{
    QString html;
    for (int turn = 0; turn < turns; ++turn) {
        html += QStringLiteral("<div class='content-wrapper'><div class='content-label'>Query: question %1</div><pre>")
                    .arg(turn);
        for (int line = 0; line < 30; ++line) {
            html += QStringLiteral("answer %1, line %2\n").arg(turn).arg(line);
        }
        html += QStringLiteral("</pre></div>");
    }
    return html;
}

} // namespace

// The text shown in place of the page follows new answers as the page does: at their end while the
// reader is there, where the reader left it once they scrolled up, and at the end again once they
// scroll back down to it.
TEST(HtmlTextFallbackDesktopTest, TheTextFollowsNewAnswersUntilTheReaderScrollsUp)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* fallback = new HtmlTextFallback({}, {});
    layout->addWidget(fallback);
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar* const bar = fallback->textView()->verticalScrollBar();
    const auto atEnd = [&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };

    int turns = 0;
    for (; turns < 6; ++turns) {
        fallback->setFragment(transcript(turns + 1));
        EXPECT_TRUE(QTest::qWaitFor(atEnd, 5000)) << "after question " << turns + 1;
    }

    QTest::keyClick(fallback->textView(), Qt::Key_PageUp);
    const int left = bar->value();
    ASSERT_LT(left, bar->maximum());
    int laidOut = bar->maximum();
    fallback->setFragment(transcript(++turns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > laidOut; }, 5000));
    EXPECT_EQ(bar->value(), left) << "the reader scrolled up";

    QTest::keyClick(fallback->textView(), Qt::Key_End);
    ASSERT_TRUE(atEnd());
    laidOut = bar->maximum();
    fallback->setFragment(transcript(++turns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > laidOut; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(atEnd, 5000)) << "the reader came back to the end";
}
