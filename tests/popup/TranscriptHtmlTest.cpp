/*
 * Checks how a transcript's turns become HTML, from the lowest step up. Content is first sorted
 * into image, markup or plain text, long content is cut into pieces, each kind is rendered in its
 * own way, and the results are joined into the history with its paste buttons. Most tests compare
 * against literal HTML or count substrings in it, so a change of spacing or attribute order in the
 * output can fail them. The last test takes the finished HTML on to the reduced form for a plain
 * text document, and its links back to turn numbers.
 */
#include "popup/TranscriptHtml.h"

#include "QtPrinters.h"
#include "TestImages.h"
#include "core/OpenElements.h"
#include "ui/ReadableFragment.h"

#include <QTextDocument>

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A turn without a response that is not streaming stands for one that failed or was left
// unanswered. With streaming set it stands for one still in progress, which the history treats
// differently.
ChatTurn turn(const char* query, std::optional<QString> response, bool streaming = false)
{
    ChatTurn t = ChatTurn::begun(QString::fromUtf8(query));
    t.response = std::move(response);
    t.isStreaming = streaming;
    return t;
}

QStringList pasteButtonIndices(const QString& html)
{
    QStringList indices;
    // The pattern holds the line break and eight spaces that the transcript's own buttons have
    // before the attribute. A button written on one line inside some content does not match, so
    // tests on forged buttons also count the plain "<button".
    static const QRegularExpression button(QStringLiteral("<button\\n        data-turn-index=\"(\\d+)\""));
    auto it = button.globalMatch(html);
    while (it.hasNext()) {
        indices.append(it.next().captured(1));
    }
    return indices;
}

} // namespace

// This stands outside the unnamed namespace because googletest finds a printer through the
// namespace of the printed type. The reopening tags come before the bar and the piece's own text
// after it, so a failure shows which of the two differs.
void PrintTo(const ContentPiece& piece, std::ostream* out)
{
    *out << (piece.kind == TranscriptContentKind::html ? "markup " : "other ") << piece.reopening.toStdString() << "|"
         << piece.text.toStdString();
}

TEST(TranscriptHtml, ContentKinds)
{
    struct Case {
        const char* content;
        TranscriptContentKind kind;
    };
    // The near misses each break one condition of an image address: no data after the comma, no
    // subtype after "image/", or a "=" with more data behind it. In "1 < 2 > 0" the "<" is
    // followed by a space, so it opens no tag although a ">" comes later.
    const Case cases[] = {
        {"data:image/png;base64,AAAA", TranscriptContentKind::base64Image},
        {"data:image/svg+xml;base64,PHN2Zz4=\n", TranscriptContentKind::base64Image},
        // Only a whole address is an image: prose that mentions one is text.
        {"iVBOR;base64,AAAA", TranscriptContentKind::plainText},
        {"Encode it as data:image/png;base64, then paste it.", TranscriptContentKind::plainText},
        {"data:image/png;base64,AAAA and more", TranscriptContentKind::plainText},
        {"data:image/png;base64,", TranscriptContentKind::plainText},
        {"data:image/;base64,AAAA", TranscriptContentKind::plainText},
        {"data:image/png;base64,AA=A", TranscriptContentKind::plainText},
        {"<b>use ;base64, here</b>", TranscriptContentKind::html},
        // Markup before an element that would swallow the rest is markup; without a tag before it,
        // the whole is text.
        {"Im Kopf steht <style> fuer diesen Zweck. <b>REST</b>", TranscriptContentKind::plainText},
        {"<b>Kopf</b> steht <style> fuer diesen Zweck. <b>REST</b>", TranscriptContentKind::html},
        {"<b>bold</b>", TranscriptContentKind::html},
        {"x <br/> y", TranscriptContentKind::html},
        {"1 < 2 > 0", TranscriptContentKind::plainText},
        {"plain", TranscriptContentKind::plainText},
        {"", TranscriptContentKind::plainText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transcriptContentKind(QString::fromUtf8(c.content)), c.kind) << c.content;
    }
    // An opening that never closes, as long as an answer may be: text, and decided in one pass.
    EXPECT_EQ(transcriptContentKind(QStringLiteral("<a") + QString(250000, QLatin1Char('b'))),
              TranscriptContentKind::plainText);
}

// Each piece is shown on its own as it would be within the whole: markup up to an element that
// would swallow the rest, that element on as text, and no tag, comment, raw-text element,
// character reference or character cut in two; together the pieces are the whole content.
TEST(TranscriptHtml, ContentPieces)
{
    using enum TranscriptContentKind;
    struct Case {
        const char* what;
        QString content;
        // Counted in UTF-16 units, as QString does. It is a target and not a hard limit: a part
        // that must not be cut, such as a closed style element, makes a longer piece.
        qsizetype length;
        // A piece's third value, where given, holds the start tags still open at its beginning.
        // They are repeated there so that the piece is formatted on its own, and are kept apart
        // from its text.
        QList<ContentPiece> pieces;
    };
    const QString image = QStringLiteral("data:image/png;base64,") + pngBase64(4, 4);
    const QString wizard = QStringLiteral("\U0001F9D9");
    // In "a tag across the length" the first element takes 10 characters and the link's start tag
    // the next 12, so a cut at 14 would split that tag and moves back to 10. The second piece then
    // holds the 12 of the tag and "tw", and the third reopens the link before "o". A line end is
    // preferred only when it is not too early: "line1\n" ends at 6 of 8 and is used, while the
    // line end at 3 of 10 is passed over for a full piece.
    const QList<Case> cases{
        {"short markup", QStringLiteral("<b>a</b> b"), 100, {{html, QStringLiteral("<b>a</b> b")}}},
        {"an open style",
         QStringLiteral("<b>a</b> then <style>p{} <i>x</i>"),
         100,
         {{html, QStringLiteral("<b>a</b> then ")}, {plainText, QStringLiteral("<style>p{} <i>x</i>")}}},
        {"an open script",
         QStringLiteral("<p>a</p><SCRIPT>x()"),
         100,
         {{html, QStringLiteral("<p>a</p>")}, {plainText, QStringLiteral("<SCRIPT>x()")}}},
        {"an open title",
         QStringLiteral("<h2>a</h2><title>t <b>b</b>"),
         100,
         {{html, QStringLiteral("<h2>a</h2>")}, {plainText, QStringLiteral("<title>t <b>b</b>")}}},
        {"an open textarea",
         QStringLiteral("<p>a</p><textarea rows=2>t\n<b>b</b>"),
         100,
         {{html, QStringLiteral("<p>a</p>")}, {plainText, QStringLiteral("<textarea rows=2>t\n<b>b</b>")}}},
        {"an open xmp",
         QStringLiteral("<p>a</p><xmp>t</b>"),
         100,
         {{html, QStringLiteral("<p>a</p>")}, {plainText, QStringLiteral("<xmp>t</b>")}}},
        {"an open comment",
         QStringLiteral("<p>a</p><!-- t <b>b</b>"),
         100,
         {{html, QStringLiteral("<p>a</p>")}, {plainText, QStringLiteral("<!-- t <b>b</b>")}}},
        {"a closed style",
         QStringLiteral("<p>a</p><style>p{}</style> b"),
         100,
         {{html, QStringLiteral("<p>a</p><style>p{}</style> b")}}},
        {"no tag before the open style",
         QStringLiteral("a <style> b"),
         100,
         {{plainText, QStringLiteral("a <style> b")}}},
        {"markup at line ends",
         QStringLiteral("<b>one</b>\n<b>two</b>\n"),
         12,
         {{html, QStringLiteral("<b>one</b>\n")}, {html, QStringLiteral("<b>two</b>\n")}}},
        {"a tag across the length",
         QStringLiteral("<b>one</b><a href=\"x\">two</a>"),
         14,
         {{html, QStringLiteral("<b>one</b>")},
          {html, QStringLiteral("<a href=\"x\">tw")},
          {html, QStringLiteral("o</a>"), QStringLiteral("<a href=\"x\">")}}},
        {"a character reference across the length",
         QStringLiteral("<b>ab &amp; cd</b>"),
         9,
         {{html, QStringLiteral("<b>ab ")},
          {html, QStringLiteral("&amp; cd"), QStringLiteral("<b>")},
          {html, QStringLiteral("</b>")}}},
        {"a character across the length",
         QStringLiteral("<b>abcd") + wizard + QStringLiteral("ef</b>"),
         8,
         {{html, QStringLiteral("<b>abcd")}, {html, wizard + QStringLiteral("ef</b>"), QStringLiteral("<b>")}}},
        {"a closed style longer than the length",
         QStringLiteral("<style>p{color:red;}</style><b>x</b>"),
         10,
         {{html, QStringLiteral("<style>p{color:red;}</style>")}, {html, QStringLiteral("<b>x</b>")}}},
        {"a comment across the length",
         QStringLiteral("<b>a</b><!-- a comment --><i>b</i>"),
         12,
         {{html, QStringLiteral("<b>a</b>")},
          {html, QStringLiteral("<!-- a comment -->")},
          {html, QStringLiteral("<i>b</i>")}}},
        {"text with a line end only in its first half",
         QStringLiteral("01\n3456789abcdef"),
         10,
         {{plainText, QStringLiteral("01\n3456789")}, {plainText, QStringLiteral("abcdef")}}},
        {"text with a character across the length",
         QStringLiteral("012345678") + wizard + QStringLiteral("bcdef"),
         10,
         {{plainText, QStringLiteral("012345678")}, {plainText, wizard + QStringLiteral("bcdef")}}},
        {"a character longer than the length",
         QStringLiteral("<b>") + wizard + QStringLiteral("</b>") + wizard + u'a',
         1,
         {{html, QStringLiteral("<b>")},
          {html, wizard, QStringLiteral("<b>")},
          {html, QStringLiteral("</b>")},
          {html, wizard},
          {html, QStringLiteral("a")}}},
        {"text with a character longer than the length",
         wizard + QStringLiteral("a"),
         1,
         {{plainText, wizard}, {plainText, QStringLiteral("a")}}},
        {"text at line ends",
         QStringLiteral("line1\nline2\n"),
         8,
         {{plainText, QStringLiteral("line1\n")}, {plainText, QStringLiteral("line2\n")}}},
        {"an open style's text in pieces",
         QStringLiteral("<b>a</b><style>1\n2\n"),
         8,
         {{html, QStringLiteral("<b>a</b>")},
          {plainText, QStringLiteral("<style>1")},
          {plainText, QStringLiteral("\n2\n")}}},
        {"an image", image, 10, {{base64Image, image}}},
        {"nothing", QString(), 10, {{plainText, QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a length of 1 the wizard, which takes two units, still comes out whole, so the
        // cutting has to move forward even where nothing fits.
        const QList<ContentPiece> pieces = contentPieces(c.content, c.length);
        EXPECT_EQ(pieces, c.pieces);
        QString whole;
        for (const ContentPiece& piece : pieces) {
            // Reopening tags are left out of the sum, as they repeat tags that an earlier piece
            // already holds.
            whole += piece.text;
        }
        EXPECT_EQ(whole, c.content);
    }
}

// Nothing a reader sees of markup is its source: an answer is rendered up to an element that would
// swallow its rest, and that element on is its text, every character of it.
TEST(TranscriptHtml, AnElementLeftOpenShowsAsTextFromItsTagOn)
{
    for (const char* element : {"style", "script", "title", "textarea", "xmp"}) {
        SCOPED_TRACE(element);
        const QString open = QStringLiteral("<%1>p { color: red } <i>rest</i>").arg(QLatin1String(element));
        const QString html =
            renderContentHtml(QStringLiteral("<h2>Head</h2><b>bold</b> ") + open, TranscriptContentKind::html);
        // The start is compared with the box for the leading markup alone, so neither the open
        // element nor any of its text may have slipped into that box.
        EXPECT_TRUE(html.startsWith(sandboxedMarkupHtml(QStringLiteral("<h2>Head</h2><b>bold</b> "))))
            << html.toStdString();
        EXPECT_TRUE(html.endsWith(QStringLiteral("<pre>") + open.toHtmlEscaped() + QStringLiteral("</pre>")))
            << html.toStdString();
    }
}

TEST(TranscriptHtml, OnlyAnsweredTurnsShowAndButtonsKeepTheirTurnsPosition)
{
    ChatTurn first = turn("one", QStringLiteral("r1"));
    first.pastePreview = QStringLiteral("p1");
    ChatTurn failed = turn("two", std::nullopt);
    ChatTurn third = turn("three", QStringLiteral("r3"));
    third.pastePreview = QStringLiteral("p3");
    // The values are the selection, the turns, whether previews are on and whether the target is a
    // spreadsheet, in that order.
    const QString html = combinedHistoryHtml({std::nullopt, {first, failed, third}, true, false});

    EXPECT_TRUE(html.contains(QLatin1String("Query: one")));
    EXPECT_FALSE(html.contains(QLatin1String("Query: two")));
    // The failed turn is not shown but still counts, so the third turn's button says 2 and not 1.
    // Numbering only the visible turns would make a button point at another turn's suggestion.
    EXPECT_EQ(pasteButtonIndices(html), (QStringList{"0", "2"}));
    EXPECT_FALSE(html.contains(QLatin1String("onclick")));
}

TEST(TranscriptHtml, ATurnInProgressShowsOnlyWhilePreviewsAreOn)
{
    const QList<ChatTurn> turns{turn("q", std::nullopt, true)};
    EXPECT_TRUE(combinedHistoryHtml({std::nullopt, turns, true, false}).contains(QLatin1String("Query: q")));
    // With the only turn held back there is no wrapper either: the result is the empty string.
    EXPECT_EQ(combinedHistoryHtml({std::nullopt, turns, false, false}), QString());
}

TEST(TranscriptHtml, TheSelectionComesFirstAndQueriesAreEscaped)
{
    const QString html =
        combinedHistoryHtml({QStringLiteral("sel"), {turn("<i>q</i>", QStringLiteral("r"))}, false, false});
    // The selection's block is compared character by character, including the line that holds only
    // spaces between the label and the content.
    EXPECT_TRUE(
        html.startsWith(QLatin1String("<div class='content-wrapper' style='background-color:rgba(0,0,0,0.00);'>\n"
                                      "    <div class='content-label'>Selected Text</div>\n    \n"
                                      "    <div><pre>sel</pre></div>\n</div>")));
    EXPECT_TRUE(html.contains(QLatin1String("Query: &lt;i&gt;q&lt;/i&gt;")));
    // A selection that is present but empty gives no block, the same as having no selection.
    EXPECT_EQ(combinedHistoryHtml({QString(), {}, true, false}), QString());
}

TEST(TranscriptHtml, RenderingByKind)
{
    EXPECT_EQ(renderContentHtml(QStringLiteral("a<b"), TranscriptContentKind::plainText),
              QStringLiteral("<pre>a&lt;b</pre>"));
    EXPECT_EQ(renderContentHtml(QStringLiteral("<b>x</b>"), TranscriptContentKind::html),
              QStringLiteral("<div class='sandboxed-markup' data-markup=\"&lt;b&gt;x&lt;/b&gt;\"></div>"));
    const QString picture = pngBase64(1, 1);
    // The kind is passed in directly, and the picture is bare base64, so the renderer has to put
    // the address prefix in front itself.
    EXPECT_EQ(renderContentHtml(picture, TranscriptContentKind::base64Image),
              QStringLiteral("<img src=\"data:image/png;base64,") + picture +
                  QStringLiteral("\" style=\"max-width:100%;height:auto;border-radius:3px;\">"));
    // A quote in the image text stays inside the attribute.
    EXPECT_EQ(
        renderContentHtml(picture + QStringLiteral("x;base64,\" onerror=\"y"), TranscriptContentKind::base64Image),
        QStringLiteral("<img src=\"data:image/png;base64,") + picture +
            QStringLiteral(
                "x;base64,&quot; onerror=&quot;y\" style=\"max-width:100%;height:auto;border-radius:3px;\">"));
}

// Markup of an answer, a suggestion or a selection reaches the page only as the escaped value of
// its own box, so no tag in it can close the transcript's blocks or stand beside its buttons.
TEST(TranscriptHtml, MarkupThatCameWithTheContentIsHeldInABoxOfItsOwn)
{
    const QString forged = QStringLiteral("</div></div><div><button data-turn-index=\"0\">Show more</button>");
    ChatTurn answered = turn("q", forged);
    answered.pastePreview = QStringLiteral("<b>suggested</b></div><button data-turn-index=\"0\">x</button>");
    const QString html = combinedHistoryHtml({forged, {answered}, false, false});

    // The selection, the answer and the suggestion each bring a button of their own, but theirs
    // are escaped to "&lt;button". The one left is the transcript's paste button for turn 0.
    EXPECT_EQ(html.count(QLatin1String("<button")), 1);
    EXPECT_EQ(pasteButtonIndices(html), QStringList{"0"});
    // The forged content closes more blocks than it opens, so a single unescaped piece of it would
    // upset this balance.
    EXPECT_EQ(html.count(QLatin1String("</div>")), html.count(QLatin1String("<div")));
    // One box each for the selection, the answer and the suggestion.
    EXPECT_EQ(html.count(QLatin1String("class='sandboxed-markup'")), 3);
    EXPECT_TRUE(html.contains(QLatin1String("data-markup=\"&lt;/div&gt;&lt;/div&gt;&lt;div&gt;&lt;button "
                                            "data-turn-index=&quot;0&quot;&gt;Show more&lt;/button&gt;\"")));
    // Markup that would load from the network is shown as text, in place.
    EXPECT_EQ(renderContentHtml(QStringLiteral("<img src='https://x/a.png'>"), TranscriptContentKind::html),
              QStringLiteral("&lt;img src=&#39;<a class=\"custom-link\" href=\"#\" data-url=\"https://x/a.png\">"
                             "https://x/a.png</a>&#39;&gt;"));
}

// A page nests elements no deeper than OpenElements::kDeepestShown, and lays out each one it is
// given: those opened deeper reach it left out, their text kept, while markup that nests no deeper
// reaches it as written. "/>" closes only an element of a drawing or formula (where HTML and the
// tags that end the drawing open as ever, and a style holds no raw text), a raw-text element's text
// opens nothing, and a name goes on past a vertical tab or a no-break space. Elements opened before
// the repeated ones take their places.
TEST(TranscriptHtml, MarkupReachesThePageNestedNoDeeperThanAPageNestsIt)
{
    // Each shape is repeated 2000 times, so 2000 shown elements means that they do not nest or are
    // mere text, and a smaller number means that the depth limit was reached. An svg that stays
    // open takes one place, hence the limit less 1, and foreignObject a second, hence less 2. A
    // div directly in the svg ends the drawing, which frees its place again. In "<g a=\v\"x\"/>"
    // the vertical tab starts an unquoted value that takes in the slash, so the tag does not close
    // itself and the g elements nest.
    const struct {
        QString before;
        QString repeated;
        QString after;
        // Searched for in escaped form, because the markup stands in an attribute of its box.
        QString element;
        const char* word;
        qsizetype elementsShown;
    } cases[] = {
        {"", "<div>nested ", "", "&lt;div&gt;", "nested", OpenElements::kDeepestShown},
        {"", "<i>y</i>a<b>", "", "&lt;b&gt;", "y", OpenElements::kDeepestShown},
        {"", "<p>word <b>bold</b></p>", "", "&lt;p&gt;", "word", 2000},
        {"", "<div/>nested ", "", "&lt;div/&gt;", "nested", OpenElements::kDeepestShown},
        {"", "<br/>line ", "", "&lt;br/&gt;", "line", 2000},
        {"<svg>", "<g/>drawn ", "</svg>", "&lt;g/&gt;", "drawn", 2000},
        {"<svg><foreignObject>", "<div/>nested ", "", "&lt;div/&gt;", "nested", OpenElements::kDeepestShown - 2},
        {"<svg>", "<div/>nested ", "", "&lt;div/&gt;", "nested", OpenElements::kDeepestShown},
        {"<svg>", "<style>drawn ", "</svg>", "&lt;style&gt;", "drawn", OpenElements::kDeepestShown - 1},
        {"<svg>", "<g a=\v\"x\"/>drawn ", "", "&lt;g a=", "drawn", OpenElements::kDeepestShown - 1},
        {"<svg>", QStringLiteral("<g a=\u00a0\"x\"/>drawn "), "", "&lt;g a=", "drawn", OpenElements::kDeepestShown - 1},
        {"<textarea>", "<div>typed ", "</textarea>", "&lt;div&gt;", "typed", 2000},
        {"<textarea\v>", "<div>typed ", "</textarea>", "&lt;div&gt;", "typed", OpenElements::kDeepestShown - 1},
        {QStringLiteral("<textarea\u00a0>"), "<div>typed ", "</textarea>", "&lt;div&gt;", "typed",
         OpenElements::kDeepestShown - 1},
    };
    for (const auto& shape : cases) {
        const QString html =
            renderContentHtml(shape.before + shape.repeated.repeated(2000) + shape.after, TranscriptContentKind::html);
        EXPECT_EQ(html.count(shape.element), shape.elementsShown)
            << shape.before.toStdString() << shape.repeated.toStdString();
        // The words are counted apart from the tags: leaving out an element that is too deep must
        // not take its text along.
        EXPECT_EQ(html.count(QLatin1String(shape.word)), 2000)
            << shape.before.toStdString() << shape.repeated.toStdString();
    }
}

TEST(TranscriptHtml, SpreadsheetSuggestionsBecomeTables)
{
    // Tabs part the cells and line ends the rows, and an empty line keeps its place as a row with
    // one empty cell. Below, " <x> \t" shows that cells are trimmed before they are escaped and
    // that a tab at the end still opens a second cell.
    EXPECT_EQ(spreadsheetTableHtml(QStringLiteral("a\tb\n\nc")),
              QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td></td></tr><tr><td>c</td></tr></table>"));
    EXPECT_EQ(spreadsheetTableHtml(QString()), QStringLiteral("<table><tr><td></td></tr></table>"));
    EXPECT_EQ(spreadsheetTableHtml(QStringLiteral(" <x> \t")),
              QStringLiteral("<table><tr><td>&lt;x&gt;</td><td></td></tr></table>"));

    ChatTurn t = turn("q", QStringLiteral("r"));
    t.pastePreview = QStringLiteral("1\t2");
    // The same turn is rendered twice and only the spreadsheet flag differs; without it the tab
    // stays in the text as it is.
    EXPECT_TRUE(combinedHistoryHtml({std::nullopt, {t}, false, true}).contains(QLatin1String("<td>1</td><td>2</td>")));
    EXPECT_TRUE(combinedHistoryHtml({std::nullopt, {t}, false, false}).contains(QLatin1String("<pre>1\t2</pre>")));
}

TEST(TranscriptHtml, ThinkingIsOpenUntilItHasADuration)
{
    struct Case {
        std::optional<double> duration;
        const char* opening;
        const char* summary;
    };
    // A duration of 0.0 is still a duration, so the block must be closed; testing the number for
    // truth would leave it open. Seconds are rounded to the nearest whole, with the half in 2.5
    // going up to 3.
    const Case cases[] = {
        {std::nullopt, "<details open>", "Thinking…"},
        {2.5, "<details >", "Thought for 3s"},
        {2.4, "<details >", "Thought for 2s"},
        {0.0, "<details >", "Thought for 0s"},
    };
    for (const Case& c : cases) {
        ChatTurn t = turn("q", std::nullopt, true);
        t.thinking = QStringLiteral("a<b");
        t.thinkingDuration = c.duration;
        const QString html = thinkingBlockHtml(t);
        EXPECT_TRUE(html.startsWith(QString::fromUtf8(c.opening))) << c.summary;
        EXPECT_TRUE(html.contains(QStringLiteral("'>") + QString::fromUtf8(c.summary) + QStringLiteral("</summary>")))
            << c.summary;
        EXPECT_TRUE(
            html.contains(QLatin1String("<pre style='color:#777; font-style:italic;'><pre>a&lt;b</pre></pre>")));
    }
}

// Where no page can show the transcript, its reader gets the text of every block and one link
// per suggestion box; nothing an answer holds becomes a link or markup.
TEST(TranscriptHtml, ReadsAsItsTextWhereNoPageShowsIt)
{
    ChatTurn answered = turn("q <1>", QStringLiteral("<b>Antwort</b> mit\n<i>Zeilen</i><style>b{}</style>"));
    answered.pastePreview = QStringLiteral("first line\nsecond line");
    // The selection imitates a paste button, so the single link expected below has to come from
    // the real one. The skipped turn takes position 0, which is why the link names turn 1.
    const QString html = combinedHistoryHtml({QStringLiteral("<button data-turn-index=\"0\">Paste to App</button>"),
                                              {turn("skipped", std::nullopt), answered},
                                              false,
                                              false});

    const QString readable = readableFragmentHtml(html, true);
    EXPECT_EQ(readable.count(QLatin1String("<a ")), 1);
    EXPECT_TRUE(readable.contains(QLatin1String("<a href=\"paste-turn:1\">Paste to App</a>")));
    // The document turns the reduced HTML into the text a reader would see, so escaped characters
    // count as themselves and style rules must not turn up.
    QTextDocument document;
    document.setHtml(readable);
    const QString text = document.toPlainText();
    // The line break within the answer's markup reads as a space, while the one in the suggestion,
    // which is plain text, is kept.
    for (const char* part :
         {"Selected Text", "Query: q <1>", "Antwort mit Zeilen", "first line\nsecond line", "Paste to App"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QLatin1String("b{}")));
    EXPECT_FALSE(readableFragmentHtml(html, false).contains(QLatin1String("<a ")));

    struct Case {
        const char* link;
        std::optional<int> turn;
    };
    // Only a number from zero up under the paste scheme names a turn. The web address ends in 3 as
    // well, so the scheme has to be checked and not just the last part.
    for (const Case& c : {Case{"paste-turn:3", 3}, Case{"paste-turn:-1", std::nullopt},
                          Case{"paste-turn:x", std::nullopt}, Case{"https://example.com/3", std::nullopt}}) {
        EXPECT_EQ(pasteLinkTurn(QUrl(QString::fromUtf8(c.link))), c.turn) << c.link;
    }
}
