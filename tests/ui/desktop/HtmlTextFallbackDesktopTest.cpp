#include "ui/HtmlTextFallback.h"

#include "DeclaredPictures.h"
#include "ProcessTree.h"
#include "popup/TranscriptPageBuilder.h"
#include "ui/ReadableFragment.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A transcript of `turns` answered questions, each a few dozen lines long and a block of its own.
HtmlPageContent transcript(int turns)
{
    HtmlPageContent content;
    for (int turn = 0; turn < turns; ++turn) {
        QString html =
            QStringLiteral("<div class='content-wrapper'><div class='content-label'>Query: question %1</div><pre>")
                .arg(turn);
        for (int line = 0; line < 30; ++line) {
            html += QStringLiteral("answer %1, line %2\n").arg(turn).arg(line);
        }
        content.blocks.append(html + QStringLiteral("</pre></div>"));
    }
    return content;
}

// The document a view shows `blocks` in when it parses the readable rich text of each itself.
QString readableDocumentHtml(const QStringList& blocks, const QFont& font)
{
    QTextBrowser view;
    view.setFont(font);
    QTextCursor cursor(view.document());
    for (const QString& block : blocks) {
        const QString readable = readableFragmentHtml(block, true);
        if (readable.isEmpty()) {
            continue;
        }
        if (cursor.position() > 0) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        cursor.insertHtml(readable);
    }
    return view.document()->toHtml();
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
        fallback->setContent(transcript(turns + 1));
        EXPECT_TRUE(QTest::qWaitFor(atEnd, 5000)) << "after question " << turns + 1;
    }

    QTest::keyClick(fallback->textView(), Qt::Key_PageUp);
    const int left = bar->value();
    ASSERT_LT(left, bar->maximum());
    int laidOut = bar->maximum();
    fallback->setContent(transcript(++turns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > laidOut; }, 5000));
    EXPECT_EQ(bar->value(), left) << "the reader scrolled up";

    QTest::keyClick(fallback->textView(), Qt::Key_End);
    ASSERT_TRUE(atEnd());
    laidOut = bar->maximum();
    fallback->setContent(transcript(++turns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > laidOut; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(atEnd, 5000)) << "the reader came back to the end";
}

// A stream that grows the last block changes the text of that block alone: what the reader has
// read stays in the document as it was laid out.
TEST(HtmlTextFallbackDesktopTest, AGrowingLastBlockChangesOnlyItsText)
{
    HtmlTextFallback fallback({}, {});
    QTextDocument* const document = fallback.textView()->document();
    HtmlPageContent content = transcript(3);
    fallback.setContent(content);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->toPlainText().contains(QLatin1String("answer 2, line 29")); }));
    const QString shown = document->toPlainText();
    const qsizetype lastBlock = shown.indexOf(QLatin1String("Query: question 2"));
    int firstChanged = std::numeric_limits<int>::max();
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&](int position, int, int) { firstChanged = std::min(firstChanged, position); });

    const QLatin1String end("answer 2, line 29");
    const QLatin1String grown("answer 2, line 29 and more");
    content.blocks.last().replace(end, grown);
    fallback.setContent(content);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->toPlainText().contains(QLatin1String("and more")); }));
    EXPECT_GE(firstChanged, lastBlock - 1) << "the block before the last one was changed";
    EXPECT_EQ(document->toPlainText().toStdString(), QString(shown).replace(end, grown).toStdString());
}

// The text is the readable rich text of each block, a paragraph after the one before, formatted as
// that rich text says in the view's own font, though the view parses none of it itself; a block
// that grows at its end and after its first paragraph, as a streamed answer of many lines does,
// has only its paragraphs from the first one that changed replaced, and reads the same as one
// made anew.
TEST(HtmlTextFallbackDesktopTest, ShowsEachBlockAsItsReadableRichTextAndReplacesOnlyWhatGrew)
{
    QStringList blocks{
        QStringLiteral("<div class='content-wrapper'><div class='content-label'>Query: lines &amp; tabs</div>"
                       "<pre>one\n\ttwo\n\nthree</pre></div>"),
        QStringLiteral("<div></div>"),
        QStringLiteral("<div class='content-wrapper'><div class='sandboxed-markup' "
                       "data-markup=\"&lt;div&gt;nested &lt;div&gt;deeper &lt;b&gt;bold\"></div>"
                       "<button data-turn-index=\"1\">Paste to App</button></div>"),
        QStringLiteral("<div class='content-wrapper'><div class='sandboxed-markup' data-markup=\"%1\"></div></div>"),
    };
    HtmlTextFallback fallback([](int) {}, {});
    fallback.setFont(QFont(QStringLiteral("Serif"), 17));
    QTextDocument* const document = fallback.textView()->document();
    const auto show = [&](const QString& answer, const QString& lastLine) {
        QStringList content = blocks;
        content.last() = content.last().arg(answer);
        fallback.setContent(HtmlPageContent{content});
        EXPECT_TRUE(QTest::qWaitFor([&] { return document->toPlainText().endsWith(lastLine); }));
        EXPECT_EQ(document->toHtml().toStdString(), readableDocumentHtml(content, fallback.font()).toStdString());
    };
    const QString unclosed = QStringLiteral("&lt;div&gt;nested ");
    show(unclosed.repeated(4000) + QStringLiteral("&lt;i&gt;first"), QStringLiteral("first"));

    const qsizetype grownFrom = document->toPlainText().lastIndexOf(QChar(u'\n'));
    int firstChanged = std::numeric_limits<int>::max();
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&](int position, int, int) { firstChanged = std::min(firstChanged, position); });
    show(unclosed.repeated(4000) + QStringLiteral("&lt;i&gt;first and more") + unclosed.repeated(3000),
         QStringLiteral("nested"));
    EXPECT_GE(firstChanged, grownFrom) << "a paragraph that stayed was replaced";
}

namespace {

// How much the process grew by while a text view showed `content` until it held every one of
// `words`.
qint64 kibGrownShowing(const HtmlPageContent& content, const QStringList& words)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const qint64 residentBefore = ProcessTree::residentKiB(pid);
    HtmlTextFallback fallback({}, {});
    fallback.resize(400, 300);
    fallback.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&fallback));
    fallback.setContent(content);

    QTextDocument* const document = fallback.textView()->document();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString shown = document->toPlainText();
        return std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return shown.contains(word); });
    })) << words.join(u' ').toStdString();
    fallback.repaint();
    return ProcessTree::residentKiB(pid) - residentBefore;
}

} // namespace

// An answer whose markup names a device that never ends as its style sheet and as a cell's
// background shows its words, and nothing is read from the device: the memory stays about where it
// was, where reading it would take gigabytes within seconds.
TEST(HtmlTextFallbackDesktopTest, AnAnswerNamingAnEndlessDeviceShowsItsWordsAndReadsNothing)
{
    const QString answer = QStringLiteral("<p>VORWORT</p><link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"
                                          "<table><tr><td background=\"/dev/zero\">ZELLE</td></tr></table>"
                                          "<p>NACHWORT</p>");
    const HtmlPageContent content = HtmlPageContent::of(
        QStringLiteral("<div class='content-wrapper'><div class='sandboxed-markup' data-markup=\"%1\"></div></div>")
            .arg(answer.toHtmlEscaped()));
    EXPECT_LT(
        kibGrownShowing(content, {QStringLiteral("VORWORT"), QStringLiteral("ZELLE"), QStringLiteral("NACHWORT")}),
        200 * 1024);
}

// An answer of forty cells, each with a picture for its background that declares 5700×5700 pixels
// in a few hundred bytes, shows every cell's words in the text view, and the memory stays about
// where it was, where decoding the pictures would take gigabytes.
TEST(HtmlTextFallbackDesktopTest, AnAnswerOfCellsOverLargePicturesShowsItsWordsWithinTheUsualMemory)
{
    QString answer = QStringLiteral("<p>VORWORT</p><table><tr>");
    for (int cell = 0; cell < 40; ++cell) {
        answer += QStringLiteral("<td background=\"data:image/jpeg;base64,%1\">cell %2</td>")
                      .arg(QString::fromLatin1(cutJpeg(5700, 5700, quint32(cell)).toBase64()))
                      .arg(cell);
    }
    answer += QStringLiteral("</tr></table><p>NACHWORT</p>");
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("pictures"))};
    state.turns[0].response = answer;
    state.turns[0].isStreaming = false;
    EXPECT_LT(kibGrownShowing(TranscriptPageBuilder().build(state),
                              {QStringLiteral("VORWORT"), QStringLiteral("cell 39"), QStringLiteral("NACHWORT")}),
              200 * 1024);
}
