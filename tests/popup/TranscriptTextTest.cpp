/*
 * Checks the copy that transcriptReadableCopy makes of a whole transcript, in its plain text and
 * its HTML form. Each test fills a TranscriptState by hand with a selection, questions, answers
 * and suggestions, then compares what comes back. The text is compared with the expected
 * paragraphs. The HTML is first held to a list of allowed tags and attributes by unsafeMarkupIn,
 * then parsed by QTextDocument, so that words and bold runs are judged as a rich editor would read
 * them. One test drives the optional callback with which a caller gives the copy up between two
 * contents.
 */
#include "popup/TranscriptText.h"

#include "QtPrinters.h"
#include "popup/TranscriptCap.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// What the plain field gets of the whole transcript: each block a paragraph as the reader sees it,
// nothing of the page's own markup (the blocks' boxes, the answer's escaped box, the paste
// button), and each answer's markup rendered to its text.
TEST(TranscriptTextTest, TheTranscriptReadsAsItsBlocksText)
{
    TranscriptState state;
    state.initialUserSelection = QStringLiteral("a < b & c");
    // The second turn never gets a response, and the expected text has no "Query: not answered": a
    // finished turn without an answer is left out, its question included.
    state.turns = {ChatTurn::begun(QStringLiteral("first <q>")), ChatTurn::begun(QStringLiteral("not answered")),
                   ChatTurn::begun(QStringLiteral("second")), ChatTurn::begun(QStringLiteral("picture"))};
    state.turns[0].response = QStringLiteral("<p>One <b>bold</b> &amp; <a href=\"https://x.example\">link</a></p>"
                                             "<ul><li>two</li><li>three</li></ul>");
    // Thinking must stay out of the copy: "hmm" is nowhere in the expected text.
    state.turns[0].thinking = QStringLiteral("hmm");
    state.turns[0].thinkingDuration = 1.0;
    state.turns[0].pastePreview = QStringLiteral("paste <i>this</i>");
    // The < here opens no tag, so the answer counts as plain text and its line break and two
    // leading spaces must survive. Read as markup, they would fold into one space.
    state.turns[2].response = QStringLiteral("plain 1 <2\n  kept as written");
    // A picture has no text to give, so this turn ends the expected copy as the bare line "Query:
    // picture".
    state.turns[3].response = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    for (ChatTurn& turn : state.turns) {
        turn.isStreaming = false;
    }

    // A blank line parts the blocks, while a question and its answer are parted by a single line
    // break. Within the first answer the paragraph and each list item take a line of their own:
    // "One bold & link", "two", "three".
    EXPECT_EQ(transcriptReadableCopy(state)->text.toStdString(),
              std::string("Selected Text\na < b & c\n\n"
                          "Query: first <q>\nOne bold & link\ntwo\nthree\n\n"
                          "Agent Suggestion (Paste):\npaste this\n\n"
                          "Query: second\nplain 1 <2\n  kept as written\n\n"
                          "Query: picture"));

    // A suggestion for a spreadsheet is a table of its lines and tabs, shown as written.
    state.isSpreadsheetApp = true;
    // The same kind of suggestion as above, but with the spreadsheet flag set its bold tags must
    // come out as typed, not rendered away.
    state.turns[0].pastePreview = QStringLiteral("<b>a</b>\tb\nc");
    EXPECT_TRUE(
        transcriptReadableCopy(state)->text.contains(QStringLiteral("Agent Suggestion (Paste):\n<b>a</b>\tb\nc")));
}

// The page shows only the start of a long answer; the copy holds all of it, in both forms.
TEST(TranscriptTextTest, ALongAnswerIsThereWhole)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("long"))};
    QString answer;
    // Runs until the answer is longer than the shown length, so the word added after the loop is
    // sure to lie beyond what the page shows.
    for (int word = 0; answer.size() <= TranscriptCap::kShownLength; ++word) {
        answer += QStringLiteral("<i>w%1</i> ").arg(word);
    }
    answer += QStringLiteral("<b>last</b>");
    state.turns[0].response = answer;
    state.turns[0].isStreaming = false;

    // value() throws when there is no copy, which fails the test here instead of reading an empty
    // optional.
    const TranscriptCopy copy = transcriptReadableCopy(state).value();
    EXPECT_TRUE(copy.text.startsWith(QStringLiteral("Query: long\nw0 w1 ")));
    EXPECT_TRUE(copy.text.endsWith(QStringLiteral(" last")));
    EXPECT_FALSE(copy.text.contains(u'<'));
    // The answer has no paragraph of its own; the closing tag expected after the last word comes
    // from the copy, which wraps the answer in one.
    EXPECT_TRUE(copy.html.endsWith(QStringLiteral("<b>last</b></p>")));
}

// A copy given up stops before its next content, whose markup can take the parser seconds.
TEST(TranscriptTextTest, AGivenUpCopyStopsBeforeItsNextContent)
{
    TranscriptState state;
    state.initialUserSelection = QStringLiteral("picked");
    state.turns = {ChatTurn::begun(QStringLiteral("first")), ChatTurn::begun(QStringLiteral("second"))};
    state.turns[0].response = QStringLiteral("<p>one</p>");
    state.turns[0].pastePreview = QStringLiteral("suggested");
    state.turns[1].response = QStringLiteral("<p>two</p>");
    for (ChatTurn& turn : state.turns) {
        turn.isStreaming = false;
    }
    // The selection, the two answers and the suggestion.
    const int contents = 4;
    // Goes one past the number of contents: with givenUpAt at 5 the callback is asked four times,
    // never says yes, and the copy must be complete.
    for (int givenUpAt = 1; givenUpAt <= contents + 1; ++givenUpAt) {
        SCOPED_TRACE(givenUpAt);
        int asked = 0;
        // The callback counts its calls and says yes at one of them. With givenUpAt at 2 it
        // answers no, then yes, so it must have been asked exactly twice and no copy may come
        // back.
        const auto copy = transcriptReadableCopy(state, [&] { return ++asked == givenUpAt; });
        EXPECT_EQ(asked, std::min(givenUpAt, contents));
        EXPECT_EQ(copy.has_value(), givenUpAt > contents);
    }
}

// The tags and attributes of the copy's HTML that an editor could run, or that would load
// something from the network, or that dress it in styles: anything but plain structure, formatting,
// web and mail links and pictures held in the markup.
QStringList unsafeMarkupIn(const QString& html)
{
    // Names are compared exactly as written, so a tag in capitals is reported too, as is a div, a
    // span or a comment. A new tag in the copy's HTML has to be added here on purpose.
    static const QSet<QString> tags{
        QStringLiteral("meta"),  QStringLiteral("p"),   QStringLiteral("br"), QStringLiteral("b"),
        QStringLiteral("i"),     QStringLiteral("u"),   QStringLiteral("s"),  QStringLiteral("code"),
        QStringLiteral("sup"),   QStringLiteral("sub"), QStringLiteral("a"),  QStringLiteral("img"),
        QStringLiteral("pre"),   QStringLiteral("ul"),  QStringLiteral("ol"), QStringLiteral("li"),
        QStringLiteral("table"), QStringLiteral("tr"),  QStringLiteral("td"), QStringLiteral("th"),
        QStringLiteral("hr"),    QStringLiteral("h1"),  QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"),    QStringLiteral("h5"),  QStringLiteral("h6")};
    // Captures the slash of a closing tag, the name, and the rest up to the next >. If a quoted
    // value holds a >, the rest is cut short, and its unclosed quote is then reported as a
    // leftover below.
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)([^\s/>]*)([^>]*)>)"));
    // Matches only a name with a value in double quotes. Attributes written in another way match
    // nothing and are found as gaps or leftovers.
    static const QRegularExpression attribute(QStringLiteral(R"re(\s*([^\s=]+)="([^"]*)")re"));
    QStringList unsafe;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        if (!tags.contains(found.captured(2))) {
            unsafe.append(found.captured());
            continue;
        }
        const QString attributes = found.captured(3);
        qsizetype at = 0;
        for (auto pairs = attribute.globalMatch(attributes); pairs.hasNext();) {
            const QRegularExpressionMatch pair = pairs.next();
            const QString name = pair.captured(1);
            const QString value = pair.captured(2);
            // A link must start with one of three schemes and a picture must be PNG data, so SVG
            // data is reported. For the spans toInt gives 0 on anything but a number, which fails
            // the test for more than zero. Every other attribute, such as class, style or onclick,
            // is unsafe.
            const bool safe = (name == u"href" && (value.startsWith(QLatin1String("https://")) ||
                                                   value.startsWith(QLatin1String("http://")) ||
                                                   value.startsWith(QLatin1String("mailto:")))) ||
                              (name == u"src" && value.startsWith(QLatin1String("data:image/png;"))) ||
                              ((name == u"rowspan" || name == u"colspan") && value.toInt() > 0) ||
                              (name == u"charset" && value == u"utf-8");
            // Pairs must follow each other without a gap, or something unmatched lies between
            // them. In the rest " onerror=x src=..." the first pair found starts at 10 while at is
            // still 0, so the tag is reported.
            if (!safe || pair.capturedStart() != at) {
                unsafe.append(found.captured());
            }
            // Moves on after an unsafe pair as well, so one tag can be listed several times;
            // callers need only know whether the list is empty.
            at = pair.capturedEnd();
        }
        // Catches what follows the last pair, or the whole rest if no pair matched, such as a bare
        // attribute or the slash of a self-closed tag.
        if (!attributes.sliced(at).trimmed().isEmpty()) {
            unsafe.append(found.captured());
        }
    }
    return unsafe;
}

// The runs of the parsed document's text set in bold.
QStringList boldRuns(const QTextDocument& document)
{
    QStringList runs;
    // Walks the blocks of the whole document, those inside table cells included, so the runs come
    // out in reading order.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a stretch of text with one character format, so a bold phrase is one
            // entry. Weights heavier than bold count as well.
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) {
                runs.append(it.fragment().text());
            }
        }
    }
    return runs;
}

// One row of the table below. The rows are filled by position, so a field added or moved here must
// be added or moved in every row.
struct CopyCase {
    const char* name;
    QString response;
    std::optional<QString> pastePreview;
    bool isSpreadsheetApp = false;
    // Read in the HTML by an HTML parser, as the reader sees them; the bold ones in bold.
    QStringList words;
    // Compared as a whole and in order, unlike the other lists, whose entries are looked up one by
    // one. Left empty, it demands that nothing is bold.
    QStringList bold = {};
    // Never in the HTML's text: what the page does not show.
    QStringList unseen = {};
    // In the HTML itself, as markup of ours.
    QStringList markup = {};
};

// What a rich editor gets of the whole transcript: every word the reader sees, with its formatting,
// and nothing an editor could run or that loads from the network, whatever the answer held.
TEST(TranscriptTextTest, TheHtmlHoldsWhatTheReaderSeesAndNothingRunnableOrRemote)
{
    const QString png =
        QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
                       "z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    // The last two rows end differently. The hostile answer is still read as markup: its scripts
    // vanish and its links keep their words without their addresses. The answer with a remote
    // picture is turned into text, so the reader sees its tags as written.
    const CopyCase cases[] = {
        {"formatted markup",
         QStringLiteral("<h2 class='title' id='top' style='color:red'>Heading words</h2><p>Some <b>bold</b> and "
                        "<i>slanted</i> words, <code>code()</code>, a <a href=\"https://example.org/a?b=1&amp;c=2\">"
                        "web link</a>.</p><ol><li>first item</li><li>second item<ul><li>inner item</li></ul></li></ol>"
                        "<table><tr><th>head cell</th></tr><tr><td>body cell</td></tr></table><pre>  spaced\n"
                        "    lines</pre>"),
         std::nullopt,
         false,
         {QStringLiteral("Heading words"), QStringLiteral("Some bold and slanted words, code(), a web link."),
          QStringLiteral("first item"), QStringLiteral("second item"), QStringLiteral("inner item"),
          QStringLiteral("head cell"), QStringLiteral("body cell"), QStringLiteral("  spaced\n    lines")},
         // A heading and a header cell are bold as such.
         {QStringLiteral("Heading words"), QStringLiteral("bold"), QStringLiteral("head cell")},
         {},
         {QStringLiteral("<h2>Heading words</h2>"), QStringLiteral("<i>slanted</i>"),
          QStringLiteral("<code>code()</code>"),
          QStringLiteral("<a href=\"https://example.org/a?b=1&amp;c=2\">web link</a>"),
          QStringLiteral("<ol><li>first item</li><li>second item<ul><li>inner item</li></ul></li></ol>"),
          QStringLiteral("<pre>  spaced\n    lines</pre>")}},
        {"plain text with a link",
         QStringLiteral("First line <not a tag\nsee https://example.org/x and www.example.com, or write to "
                        "someone@example.org"),
         std::nullopt,
         false,
         {QStringLiteral("First line <not a tag\nsee https://example.org/x and www.example.com, or write to "
                         "someone@example.org")},
         {},
         {},
         {QStringLiteral("<a href=\"https://example.org/x\">https://example.org/x</a>"),
          QStringLiteral("<a href=\"mailto:someone@example.org\">someone@example.org</a>")}},
        {"a spreadsheet answer",
         QStringLiteral("<p>the figures</p>"),
         QStringLiteral("region\tsales\nnorth\t12\nsouth\t7"),
         true,
         {QStringLiteral("the figures"), QStringLiteral("Agent Suggestion (Paste):"), QStringLiteral("region"),
          QStringLiteral("sales"), QStringLiteral("north"), QStringLiteral("12"), QStringLiteral("south"),
          QStringLiteral("7")},
         {},
         {QStringLiteral("Paste to App")},
         {QStringLiteral("<tr><td>north</td><td>12</td></tr>")}},
        {"an image answer", png, std::nullopt, false, {}, {}, {}, {QStringLiteral("<img src=\"") + png}},
        {"hostile markup",
         QStringLiteral(
             "<p onclick=\"alert(1)\" class='content-label'>kept words</p><script>alert('script')</script>"
             "<style>p{display:none}</style><img src=x onerror=\"alert('img')\"><a href=\"javascript:"
             "alert('link')\">link words</a><iframe srcdoc=\"<p>framed</p>\"></iframe><object data=\"x.swf\">"
             "</object><embed src=\"y.swf\"><form action=\"https://evil.example/\"><input value=\"sent\">"
             "</form><img src=\"data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=\"><a href=\"file:///etc/passwd\">"
             "file words</a><img src=//evil.example/pixel.png>"),
         std::nullopt,
         false,
         {QStringLiteral("kept words"), QStringLiteral("link words"), QStringLiteral("file words")},
         {},
         {QStringLiteral("alert"), QStringLiteral("display")},
         {}},
        {"markup that loads from the network, shown as its text",
         QStringLiteral("<p>look</p><img src=\"https://evil.example/pixel.png\" onerror=\"alert(1)\"><script "
                        "src=\"https://evil.example/x.js\"></script>"),
         std::nullopt,
         false,
         {QStringLiteral("<p>look</p><img src=\"https://evil.example/pixel.png\" onerror=\"alert(1)\">")},
         {},
         {},
         {}},
    };
    for (const CopyCase& row : cases) {
        SCOPED_TRACE(row.name);
        TranscriptState state;
        state.isSpreadsheetApp = row.isSpreadsheetApp;
        // The question holds characters that HTML must escape; left raw, they would be lost or
        // changed when the copy is parsed again.
        state.turns = {ChatTurn::begun(QStringLiteral("the question <&>"))};
        state.turns[0].response = row.response;
        state.turns[0].pastePreview = row.pastePreview;
        state.turns[0].isStreaming = false;

        const QString html = transcriptReadableCopy(state)->html;
        EXPECT_EQ(unsafeMarkupIn(html), QStringList()) << html.toStdString();
        QTextDocument parsed;
        parsed.setHtml(html);
        // Words that span lines are written with \n in the rows, so a break inside a block has to
        // read as \n too.
        const QString read = parsed.toPlainText().replace(QChar::LineSeparator, u'\n');
        // The question is checked along with each row's words, so even the image row, which lists
        // none, has text to find.
        for (const QString& words : QStringList{QStringLiteral("Query: the question <&>")} + row.words) {
            EXPECT_TRUE(read.contains(words)) << words.toStdString() << " in " << read.toStdString();
        }
        // Since the whole list must match, this also proves that the labels "Query:" and "Agent
        // Suggestion (Paste):" are not bold.
        EXPECT_EQ(boldRuns(parsed), row.bold);
        for (const QString& unseen : row.unseen) {
            EXPECT_FALSE(read.contains(unseen)) << unseen.toStdString();
        }
        for (const QString& markup : row.markup) {
            // Looked up in the raw HTML, because structure such as nested lists and link addresses
            // does not show in the parsed plain text.
            EXPECT_TRUE(html.contains(markup)) << markup.toStdString() << " in " << html.toStdString();
        }
    }
}

} // namespace
