#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "OpenDocumentText.h"
#include "PageProbe.h"
#include "SavedEditor.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "platform/x11/X11Pasteboard.h"
#include "popup/HistorySectionView.h"
#include "popup/TranscriptCap.h"
#include "popup/TranscriptText.h"
#include "ui/HtmlHostProcess.h"

#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The text an HTML parser reads in `html`, its line breaks as line feeds.
QString readerOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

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
    static void ask(TranscriptState& state, int question)
    {
        state.turns.append(ChatTurn::begun(QStringLiteral("long question %1").arg(question)));
    }
    // The section's owner changed its transcript to `state`.
    void showTranscript(const TranscriptState& state, bool isFollowUp = true)
    {
        transcript = state;
        section.transcriptChanged(isFollowUp);
    }
    void finishAnswer(TranscriptState& state)
    {
        state.turns.last().isStreaming = false;
        showTranscript(state);
    }
    // The probe of the section's page, once the section has made it.
    PageProbe* madePage()
    {
        if (!m_page && waitUntil([&] { return section.htmlView() != nullptr; })) {
            m_page = std::make_unique<PageProbe>(section.htmlView());
        }
        return m_page.get();
    }
    // Line `line` of the answer to question `question`, streamed into the last turn.
    void streamLine(TranscriptState& state, int question, int line)
    {
        state.turns.last().append(QStringLiteral("answer %1 line %2\n").arg(question).arg(line),
                                  TurnContentKind::response);
        showTranscript(state);
    }

    // The reader within 4 px of the page's end.
    static inline const QString atEnd =
        QStringLiteral("window.innerHeight + window.scrollY >= document.body.scrollHeight - 4");

    CapturedLog log;
    FakeWorkspace workspace;
    FakePasteboard pasteboard;
    TranscriptState transcript;
    // How often the section asked for the transcript.
    int transcriptsTaken = 0;
    HistorySectionView section{workspace, pasteboard, log.logger(), [](int) {},
                               [this] {
                                   ++transcriptsTaken;
                                   return transcript;
                               }};

private:
    std::unique_ptr<PageProbe> m_page;
};

TEST_F(HistorySectionViewDesktopTest, NothingIsShownOrLoadedUntilThePopupIsAFollowUp)
{
    showTranscript(answered(QStringLiteral("hidden")), false);
    ASSERT_TRUE(waitUntil([&] { return !log.linesContaining(QStringLiteral("NOT Displaying")).isEmpty(); }));
    EXPECT_TRUE(section.isHidden());
    EXPECT_EQ(section.htmlView(), nullptr);
    EXPECT_FALSE(HTMLStringView::isEngineLoaded());

    showTranscript(answered(QStringLiteral("shown")));
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    EXPECT_FALSE(section.isHidden());
    EXPECT_GE(section.height(), 200);
}

TEST_F(HistorySectionViewDesktopTest, AStreamOfChangesRebuildsThePageOncePerTurnWithTheNewest)
{
    TranscriptState state = answered(QString());
    for (int chunk = 1; chunk <= 50; ++chunk) {
        state.turns[0].response = state.turns[0].response.value_or(QString()) + QStringLiteral("w%1 ").arg(chunk);
        showTranscript(state);
    }
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ Displaying")).size(), 1);
    PageProbe page(section.htmlView());
    EXPECT_TRUE(page.waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('w50 ') >= 0")));
    EXPECT_TRUE(page.contentText().contains(QStringLiteral("Query: question <&>")));
}

TEST_F(HistorySectionViewDesktopTest, CtrlCCopiesTheSelectionOrTheWholeTranscript)
{
    showTranscript(answered(QStringLiteral("<p data-probe=\"p\">pick me</p>")));
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    PageProbe page(section.htmlView());
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.querySelector('[data-probe=p]') !== null")));

    QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.writes > 0; }));
    EXPECT_EQ(readerOf(pasteboard.html().value_or(QString())), QStringLiteral("Query: question <&>\npick me"));
    EXPECT_EQ(pasteboard.text(), QStringLiteral("Query: question <&>\npick me"));

    page.evaluate(QStringLiteral("getSelection().selectAllChildren(document.querySelector('[data-probe=p]')); true"));
    ASSERT_TRUE(waitUntil([&] { return section.selectedText() == QStringLiteral("pick me"); }));
    QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("pick me"));

    const int writes = pasteboard.writes;
    QTest::keyClick(pageWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(pageWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.writes, writes);
}

// The whole transcript is copied a moment after Ctrl+C: whatever reached the clipboard meanwhile,
// from another application or from another part of ours, is newer and stays.
TEST_F(HistorySectionViewDesktopTest, ACopyMadeLateNeverOverwritesANewerClipboard)
{
    showTranscript(answered(QStringLiteral("<p>older answer</p>")));
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    const QString kept =
        QStringLiteral("HistorySectionView: The clipboard changed while the transcript was being copied");
    const std::pair<const char*, std::function<void()>> newer[] = {
        {"another application",
         [&] {
             pasteboard.copyFromOtherApplication({{{QStringLiteral("text/plain"), QByteArray("newer")}}});
         }},
        {"us", [&] { pasteboard.writeText(QStringLiteral("newer")); }},
    };
    for (const auto& [by, copy] : newer) {
        SCOPED_TRACE(by);
        const qsizetype keptBefore = log.linesContaining(kept).size();
        pasteboard.writeText(QStringLiteral("before"));
        QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier);
        copy();
        ASSERT_TRUE(waitUntil([&] { return log.linesContaining(kept).size() > keptBefore; }));
        EXPECT_EQ(pasteboard.text(), QStringLiteral("newer"));
    }
    // Without a newer copy, the transcript lands.
    QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.text() == QStringLiteral("Query: question <&>\nolder answer"); }));
}

// Ctrl+C again while the transcript is being copied gives that copy up at its next content, and
// the newest press's copy is made once the worker has stopped: of five quick presses, the first
// press's copy is given up, one more is made, never two at once, and the last press's lands.
TEST_F(HistorySectionViewDesktopTest, QuickPressesMakeOneCopyAtATimeAndTheLastOneLands)
{
    TranscriptState state;
    for (int turn = 0; turn < 20; ++turn) {
        state.turns.append(ChatTurn::begun(QStringLiteral("question %1").arg(turn)));
        QString answer;
        for (int line = 0; line < 2000; ++line) {
            answer += QStringLiteral("<p>answer %1 <b>line</b> %2</p>").arg(turn).arg(line);
        }
        state.turns.last().response = answer;
        state.turns.last().isStreaming = false;
    }
    showTranscript(state);
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    ASSERT_TRUE(waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    transcriptsTaken = 0;
    for (int press = 1; press <= 5; ++press) {
        transcript.turns.last().pastePreview = QStringLiteral("press %1").arg(press);
        QTest::keyClick(pageWidget(), Qt::Key_C, Qt::ControlModifier);
    }
    EXPECT_LE(QThreadPool::globalInstance()->activeThreadCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.writes > 0; }, std::chrono::seconds(60)));
    EXPECT_TRUE(pasteboard.text().value_or(QString()).endsWith(QStringLiteral("press 5")));
    EXPECT_EQ(transcriptsTaken, 2) << "the first press's copy and the last one's";
    EXPECT_EQ(log.linesContaining(QStringLiteral("A newer Command-C stopped the transcript's copy")).size(), 1);
}

// A copy whose making fails (out of memory, for one) is logged, the clipboard keeps what it held,
// and the next Ctrl+C copies the transcript.
TEST(HistorySectionViewCopyFailureDesktopTest, ACopyThatFailsIsLoggedAndTheNextCtrlCCopies)
{
    CapturedLog log;
    FakeWorkspace workspace;
    FakePasteboard pasteboard;
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("question"))};
    state.turns[0].response = QStringLiteral("<p>the answer</p>");
    state.turns[0].isStreaming = false;
    int made = 0;
    HistorySectionView section(
        workspace, pasteboard, log.logger(), [](int) {}, [&] { return state; }, nullptr,
        [&made](const TranscriptState& transcript, const std::function<bool()>& givenUp) {
            if (made++ == 0) {
                throw std::bad_alloc();
            }
            return transcriptReadableCopy(transcript, givenUp);
        });
    section.resize(400, 300);
    section.show();
    section.transcriptChanged(true);
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    pasteboard.writeText(QStringLiteral("before"));
    const int writes = pasteboard.writes;

    QTest::keyClick(section.htmlView()->contentWidget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        return !log.linesContaining(QStringLiteral("HistorySectionView: The transcript could not be copied")).isEmpty();
    }));
    EXPECT_EQ(pasteboard.writes, writes);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("before"));

    QTest::keyClick(section.htmlView()->contentWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return pasteboard.text() == QStringLiteral("Query: question\nthe answer"); }));
}

// The section over the desktop's clipboard, which other applications read its copies from.
class HistorySectionCopyDesktopTest : public ::testing::Test {
protected:
    HistorySectionCopyDesktopTest()
    {
        section.resize(400, 300);
        section.show();
    }
    // The state, every turn of it answered, on the page.
    void showAnswered()
    {
        for (ChatTurn& turn : state.turns) {
            turn.isStreaming = false;
        }
        section.transcriptChanged(true);
        ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
        PageProbe page(section.htmlView());
        ASSERT_TRUE(page.waitFor(QStringLiteral("document.querySelectorAll('button').length === 1")));
    }
    // Ctrl+C with nothing selected, and the copy on the clipboard.
    void copyTheWholeTranscript()
    {
        const long before = pasteboard.changeCount();
        QTest::keyClick(section.htmlView()->contentWidget(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }));
    }

    X11Pasteboard pasteboard;
    CapturedLog log;
    FakeWorkspace workspace;
    TranscriptState state;
    HistorySectionView section{workspace, pasteboard, log.logger(), [](int) {}, [this] { return state; }};
};

// With nothing selected, Ctrl+C gives other applications the whole transcript twice: its HTML for
// an editor that takes rich text, and for a plain field the text a reader sees, with none of the
// page's markup and every word of an answer the page shows only the start of.
TEST_F(HistorySectionCopyDesktopTest, CtrlCWithNothingSelectedCopiesTheTranscriptAsHtmlAndAsItsText)
{
    ClipboardOwner reader;
    ASSERT_TRUE(reader.start());
    state.initialUserSelection = QStringLiteral("picked 1 < 2");
    state.turns = {ChatTurn::begun(QStringLiteral("first <&>")), ChatTurn::begun(QStringLiteral("long"))};
    state.turns[0].thinking = QStringLiteral("mulling it over");
    state.turns[0].thinkingDuration = 2.0;
    state.turns[0].response = QStringLiteral("<p>Line <b>one</b> &amp; more</p><details><summary>two</summary>"
                                             "<pre>if (a < b)</pre></details>");
    state.turns[0].pastePreview = QStringLiteral("paste <i>me</i>");
    const int words = 30000;
    QString longAnswer;
    for (int word = 0; word < words; ++word) {
        longAnswer += QStringLiteral("<p>word%1</p>\n").arg(word);
    }
    state.turns[1].response = longAnswer;
    ASSERT_TRUE(TranscriptCap::isCut(state.turns[1]));
    ASSERT_NO_FATAL_FAILURE(showAnswered());
    ASSERT_NO_FATAL_FAILURE(copyTheWholeTranscript());
    const auto seen = reader.read();
    ASSERT_TRUE(seen);
    const QString text = QString::fromUtf8(seen->value(QStringLiteral("text/plain")));
    const QString html = QString::fromUtf8(seen->value(QStringLiteral("text/html")));
    const QString htmlRead = readerOf(html);
    for (const char* shown : {"Selected Text", "picked 1 < 2", "Query: first <&>", "Line one & more", "two",
                              "if (a < b)", "Agent Suggestion (Paste):", "paste me", "Query: long"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
        EXPECT_TRUE(htmlRead.contains(QString::fromUtf8(shown))) << shown;
    }
    for (const char* markup :
         {"<div", "<p", "<b>", "<details", "<button", "&lt;", "&amp;", "data-markup", "Paste to App"}) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(markup))) << markup;
    }
    for (const char* pageMarkup :
         {"<div", "<details", "<button", "class=", "style=", "data-markup", "Paste to App", "mulling it over"}) {
        EXPECT_FALSE(html.contains(QString::fromUtf8(pageMarkup))) << pageMarkup;
    }
    EXPECT_TRUE(html.contains(QStringLiteral("Line <b>one</b> &amp; more")));
    for (const QString& copied : {text, htmlRead}) {
        const QStringList lines =
            copied.sliced(copied.indexOf(QStringLiteral("word0"))).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), words) << "some of the long answer is missing";
        for (int word = 0; word < words; ++word) {
            ASSERT_EQ(lines.at(word).trimmed(), QStringLiteral("word%1").arg(word));
        }
    }
}

// The clipboard's owner quitting while the transcript is being copied leaves nothing newer there,
// and the copy lands; another application's copy meanwhile is newer, and stays.
TEST_F(HistorySectionCopyDesktopTest, OnlyAnotherApplicationsCopyMeanwhileKeepsTheTranscriptOffTheClipboard)
{
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    // Made for longer than the other application takes to copy.
    QString answer;
    for (int word = 0; word < 30000; ++word) {
        answer += QStringLiteral("<p>word%1</p>\n").arg(word);
    }
    state.turns[0].response = answer;
    state.turns[0].pastePreview = QStringLiteral("suggested");
    ASSERT_NO_FATAL_FAILURE(showAnswered());
    const auto linesOf = [&](const char* line) { return log.linesContaining(QString::fromUtf8(line)).size(); };
    const char* copied = "HistorySectionView: Copied combinedHistoryHtml";
    const char* kept = "HistorySectionView: The clipboard changed while the transcript was being copied";
    for (const bool quits : {true, false}) {
        SCOPED_TRACE(quits ? "the owner quits" : "another application copies");
        ClipboardOwner owner;
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.copy({{"text/plain", "before"}}));
        const qsizetype copiedBefore = linesOf(copied);
        const qsizetype keptBefore = linesOf(kept);
        QTest::keyClick(section.htmlView()->contentWidget(), Qt::Key_C, Qt::ControlModifier);
        if (quits) {
            owner.quit();
        } else {
            ASSERT_TRUE(owner.copy({{"text/plain", "newer"}}));
        }
        ASSERT_TRUE(waitUntil([&] { return linesOf(copied) > copiedBefore || linesOf(kept) > keptBefore; },
                              std::chrono::seconds(30)));
        const QString text = pasteboard.text().value_or(QString());
        EXPECT_EQ(text.startsWith(QStringLiteral("Query: long\nword0\n")), quits);
        if (!quits) {
            EXPECT_EQ(text, QStringLiteral("newer"));
        }
    }
}

// LibreOffice Writer takes HTML before plain text: the whole transcript, copied from the page and
// from the text view that stands in for it, arrives there with every word a reader sees, and the
// answer's bold stays bold.
TEST_F(HistorySectionCopyDesktopTest, PastedIntoWriterTheCopyBringsEveryWordWithItsFormatting)
{
    state.initialUserSelection = QStringLiteral("Grüße aus Köln");
    state.turns = {ChatTurn::begun(QStringLiteral("first question")), ChatTurn::begun(QStringLiteral("second one"))};
    state.turns[0].response = QStringLiteral("<p>Plainword then <b>boldword</b> and <i>slantword</i>.</p>"
                                             "<ul><li>itemone</li><li>itemtwo</li></ul>"
                                             "<table><tr><td>cellone</td><td>celltwo</td></tr></table>");
    state.turns[0].pastePreview = QStringLiteral("suggested <i>reply</i>");
    state.turns[1].response = QStringLiteral("plain answer line\nsecond line https://example.org/page");
    ASSERT_NO_FATAL_FAILURE(showAnswered());

    const std::unique_ptr<SavedEditor> writer = SavedEditor::writerDocument();
    ASSERT_TRUE(writer && writer->start());
    X11TestKeys keys;
    const QStringList words{QStringLiteral("Selected Text"),
                            QStringLiteral("Grüße aus Köln"),
                            QStringLiteral("Query: first question"),
                            QStringLiteral("Plainword then boldword and slantword."),
                            QStringLiteral("itemone"),
                            QStringLiteral("itemtwo"),
                            QStringLiteral("cellone"),
                            QStringLiteral("celltwo"),
                            QStringLiteral("Agent Suggestion (Paste):"),
                            QStringLiteral("suggested reply"),
                            QStringLiteral("Query: second one"),
                            QStringLiteral("plain answer line"),
                            QStringLiteral("second line https://example.org/page")};
    // The second paste goes after the first.
    for (const int pastes : {1, 2}) {
        const bool rendered = pastes == 1;
        SCOPED_TRACE(rendered ? "from the page" : "from the text view");
        if (!rendered) {
            ::kill(pid_t(HtmlHostProcess::shared().processId()), SIGKILL);
            ASSERT_TRUE(waitUntil([&] { return !section.htmlView()->isRendered(); }));
        }
        ASSERT_NO_FATAL_FAILURE(copyTheWholeTranscript());
        keys.tap({QStringLiteral("Control_L"), QStringLiteral("v")});
        const QString pasted = writer->textOnceItIs(
            [&](const QString& text) { return text.count(QLatin1String("https://example.org/page")) == pastes; }, keys);
        for (const QString& shown : words) {
            EXPECT_EQ(pasted.count(shown), pastes) << shown.toStdString() << " in " << pasted.toStdString();
        }
        EXPECT_FALSE(pasted.contains(QLatin1String("Paste to App")));
        EXPECT_FALSE(pasted.contains(u'<')) << pasted.toStdString();
        const QStringList bold = OpenDocumentText::parse(writer->savedFile()).boldRuns;
        EXPECT_EQ(bold.count(QStringLiteral("boldword")), pastes) << bold.join(u'|').toStdString();
        EXPECT_FALSE(bold.join(u'|').contains(QLatin1String("Plainword"))) << bold.join(u'|').toStdString();
    }
}

// From the page's first content on, a reader at the end follows each new answer to its end, also
// when the answer streams in and when the popup's other sections take room from the page; one
// who scrolled up stays.
TEST_F(HistorySectionViewDesktopTest, TheTranscriptFollowsEachNewAnswerWhileTheReaderIsAtTheEnd)
{
    TranscriptState state;
    state.isPreviewEnabled = true;
    for (int question = 0; question < 3; ++question) {
        SCOPED_TRACE(question);
        ask(state, question);
        for (int line = 0; line < 30; ++line) {
            streamLine(state, question, line);
            QTest::qWait(10);
        }
        finishAnswer(state);
        section.resize(400, 300 - 40 * question);
        ASSERT_NE(madePage(), nullptr);
        ASSERT_TRUE(madePage()->waitFor(
            QStringLiteral("document.getElementById('content').textContent.indexOf('answer %1 line 29') >= 0")
                .arg(question)));
        EXPECT_TRUE(madePage()->waitFor(atEnd));
    }

    madePage()->evaluate(QStringLiteral("window.scrollTo(0, 0); true"));
    QTest::qWait(400);
    state.turns.append(ChatTurn::begun(QStringLiteral("one more")));
    state.turns.last().append(QStringLiteral("answer 3\n"), TurnContentKind::response);
    showTranscript(state);
    ASSERT_TRUE(
        madePage()->waitFor(QStringLiteral("document.getElementById('content').textContent.indexOf('answer 3') >= 0")));
    EXPECT_EQ(madePage()->evaluate(QStringLiteral("window.scrollY")).toDouble(), 0.0);
}

// A long answer that streams in is formatted throughout, also after the turn ends and its paste
// box comes: none of it reads as its markup, and every character of its text is there.
TEST_F(HistorySectionViewDesktopTest, ALongAnswerIsFormattedThroughout)
{
    TranscriptState state;
    state.isPreviewEnabled = true;
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    QString text;
    for (int chunk = 0; chunk < 40; ++chunk) {
        const QString line = QString::number(chunk) + QString(5000, u'x');
        text += line + u' ';
        state.turns[0].append(QStringLiteral("<b>%1</b> ").arg(line) + u'\n', TurnContentKind::response);
        showTranscript(state);
        QTest::qWait(5);
    }
    state.turns[0].isStreaming = false;
    state.turns[0].pastePreview = QStringLiteral("suggested");
    showTranscript(state);
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    PageProbe page(section.htmlView());
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.querySelector('button') !== null")));
    EXPECT_EQ(page.evaluate(QStringLiteral("document.querySelectorAll('.sandboxed-markup b').length")).toInt(), 40);
    const QString shown = page.contentText();
    EXPECT_FALSE(shown.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(shown.simplified().contains(text.simplified())) << "some of the answer is missing";
    EXPECT_TRUE(shown.contains(QStringLiteral("suggested")));
}

// An answer's elements longer than a piece of the page keep their form across the pieces: every
// line of a code block stays in a pre, every row in a table, a closed details element stays closed
// around all of its content, and what follows each is outside it.
TEST_F(HistorySectionViewDesktopTest, ElementsAcrossPiecesKeepTheirFormOnThePage)
{
    QString answer = QStringLiteral("<p>start</p><pre>");
    for (int line = 0; line < 8000; ++line) {
        answer += QStringLiteral("line %1\n").arg(line);
    }
    answer += QStringLiteral("</pre><table>");
    for (int row = 0; row < 4000; ++row) {
        answer += QStringLiteral("<tr><td>r%1</td></tr>").arg(row);
    }
    answer += QStringLiteral("</table><details><summary>More</summary>");
    for (int paragraph = 0; paragraph < 4000; ++paragraph) {
        answer += QStringLiteral("<p>hidden %1</p>").arg(paragraph);
    }
    answer += QStringLiteral("</details><p>after</p>");
    ASSERT_GT(answer.size(), 3 * TranscriptPageBuilder::kPieceLength);
    ASSERT_LT(answer.size(), TranscriptCap::kShownLength);
    showTranscript(answered(answer));
    PageProbe* page = madePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->waitFor(QStringLiteral("document.querySelectorAll('.sandboxed-markup td').length === 4000")));

    const QString lines = QStringLiteral("Array.from(document.querySelectorAll('.sandboxed-markup pre'))"
                                         ".map(function (pre) { return pre.textContent; }).join('')");
    EXPECT_EQ(page->evaluate(lines + QStringLiteral(".split('\\n').length - 1")).toInt(), 8000);
    EXPECT_TRUE(page->evaluate(lines + QStringLiteral(".endsWith('line 7999\\n')")).toBool());
    EXPECT_EQ(page->evaluate(QStringLiteral("document.querySelectorAll('.sandboxed-markup table td').length")).toInt(),
              4000);
    EXPECT_EQ(
        page->evaluate(QStringLiteral("document.querySelectorAll('.sandboxed-markup details[open]').length")).toInt(),
        0);
    EXPECT_TRUE(page->evaluate(QStringLiteral("Array.from(document.querySelectorAll('.sandboxed-markup p'))"
                                              ".filter(function (p) { return p.textContent.startsWith('hidden'); })"
                                              ".every(function (p) { return p.closest('details') !== null; })"))
                    .toBool());
    EXPECT_EQ(page->evaluate(QStringLiteral("Array.from(document.querySelectorAll('.sandboxed-markup p'))"
                                            ".filter(function (p) { return p.textContent === 'after'; })"
                                            ".filter(function (p) { return !p.closest('pre, table, details'); })"
                                            ".length"))
                  .toInt(),
              1);
}

// The page runs in another process: the reader's own pointer and keys, through the display, must
// still select, copy through the transcript's shortcut and move through the page.
TEST_F(HistorySectionViewDesktopTest, TheReadersPointerAndKeysSelectCopyAndMoveThroughThePage)
{
    showTranscript(answered(QStringLiteral("<p><span data-probe=\"w\">pick me</span> then "
                                           "<a class=\"custom-link\" href=\"#\" data-url=\"https://a.example\">"
                                           "a link</a></p>")));
    ASSERT_TRUE(waitUntil([&] { return section.htmlView() != nullptr; }));
    section.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return section.isActiveWindow(); }));
    PageProbe page(section.htmlView());
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.querySelector('[data-probe=w]') !== null")));
    EXPECT_FALSE(pageWidget()->hasFocus());

    const QVariantList box =
        page.evaluate(QStringLiteral("(function () { var r = document.querySelector('[data-probe=w]')"
                                     ".getBoundingClientRect(); return [r.left, r.right, "
                                     "r.top + r.height / 2]; })()"))
            .toList();
    ASSERT_EQ(box.size(), 3);
    const auto onScreen = [&](double x) {
        return section.htmlView()->mapToGlobal(QPoint(int(x), int(box.at(2).toDouble())));
    };
    X11TestPointer().drag(onScreen(box.at(0).toDouble() + 1), onScreen(box.at(1).toDouble() - 1));
    ASSERT_TRUE(waitUntil([&] { return section.selectedText() == QStringLiteral("pick me"); }));
    EXPECT_TRUE(waitUntil([&] { return pageWidget()->hasFocus(); })) << "a click into the page gives it the keys";

    X11TestKeys keys;
    keys.tap({QStringLiteral("Control_L"), QStringLiteral("Shift_L"), QStringLiteral("c")});
    EXPECT_TRUE(waitUntil([&] { return pasteboard.text() == QStringLiteral("pick me"); }));

    keys.tap({QStringLiteral("Tab")});
    EXPECT_TRUE(page.waitFor(QStringLiteral("document.activeElement.classList.contains('custom-link')")));
}

// While an answer streams, the popup's other sections take room from the page and give it back
// (the input growing with a long question, a banner coming and going). However those changes and
// the answer's lines interleave, a reader at the end sees the end of each answer.
TEST_F(HistorySectionViewDesktopTest, TheTranscriptKeepsFollowingWhileItsRoomChangesDuringAnAnswer)
{
    TranscriptState state;
    state.isPreviewEnabled = true;
    section.resize(400, 600);
    for (int question = 0; question < 3; ++question) {
        SCOPED_TRACE(question);
        ask(state, question);
        for (int line = 0; line < 30; ++line) {
            streamLine(state, question, line);
            ASSERT_NE(madePage(), nullptr);
            // The room changes just after the line went to the page, a little later each time.
            QCoreApplication::processEvents();
            QTest::qWait(line % 4);
            section.resize(400, line % 2 == 0 ? 300 : 600);
            ASSERT_TRUE(waitUntil([&] { return !section.htmlView()->pendingPayload(); }));
        }
        finishAnswer(state);
        EXPECT_TRUE(madePage()->waitFor(atEnd, std::chrono::milliseconds(2000)));
    }
}

} // namespace
