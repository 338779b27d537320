#include "popup/TranscriptHtml.h"

#include "QtPrinters.h"
#include "ui/ReadableFragment.h"

#include <QTextDocument>

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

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
    static const QRegularExpression button(QStringLiteral("<button\\n        data-turn-index=\"(\\d+)\""));
    auto it = button.globalMatch(html);
    while (it.hasNext()) {
        indices.append(it.next().captured(1));
    }
    return indices;
}

} // namespace

TEST(TranscriptHtml, ContentKinds)
{
    struct Case {
        const char* content;
        TranscriptContentKind kind;
    };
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
        // Markup that would swallow the rest of the answer is shown as text.
        {"Im Kopf steht <style> fuer diesen Zweck. <b>REST</b>", TranscriptContentKind::plainText},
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

TEST(TranscriptHtml, OnlyAnsweredTurnsShowAndButtonsKeepTheirTurnsPosition)
{
    ChatTurn first = turn("one", QStringLiteral("r1"));
    first.pastePreview = QStringLiteral("p1");
    ChatTurn failed = turn("two", std::nullopt);
    ChatTurn third = turn("three", QStringLiteral("r3"));
    third.pastePreview = QStringLiteral("p3");
    const QString html = combinedHistoryHtml({std::nullopt, {first, failed, third}, true, false});

    EXPECT_TRUE(html.contains(QLatin1String("Query: one")));
    EXPECT_FALSE(html.contains(QLatin1String("Query: two")));
    EXPECT_EQ(pasteButtonIndices(html), (QStringList{"0", "2"}));
    EXPECT_FALSE(html.contains(QLatin1String("onclick")));
}

TEST(TranscriptHtml, ATurnInProgressShowsOnlyWhilePreviewsAreOn)
{
    const QList<ChatTurn> turns{turn("q", std::nullopt, true)};
    EXPECT_TRUE(combinedHistoryHtml({std::nullopt, turns, true, false}).contains(QLatin1String("Query: q")));
    EXPECT_EQ(combinedHistoryHtml({std::nullopt, turns, false, false}), QString());
}

TEST(TranscriptHtml, TheSelectionComesFirstAndQueriesAreEscaped)
{
    const QString html =
        combinedHistoryHtml({QStringLiteral("sel"), {turn("<i>q</i>", QStringLiteral("r"))}, false, false});
    EXPECT_TRUE(
        html.startsWith(QLatin1String("<div class='content-wrapper' style='background-color:rgba(0,0,0,0.00);'>\n"
                                      "    <div class='content-label'>Selected Text</div>\n    \n"
                                      "    <div><pre>sel</pre></div>\n</div>")));
    EXPECT_TRUE(html.contains(QLatin1String("Query: &lt;i&gt;q&lt;/i&gt;")));
    EXPECT_EQ(combinedHistoryHtml({QString(), {}, true, false}), QString());
}

TEST(TranscriptHtml, RenderingByKind)
{
    EXPECT_EQ(renderContentHtml(QStringLiteral("a<b"), TranscriptContentKind::plainText),
              QStringLiteral("<pre>a&lt;b</pre>"));
    EXPECT_EQ(renderContentHtml(QStringLiteral("<b>x</b>"), TranscriptContentKind::html),
              QStringLiteral("<div class='sandboxed-markup' data-markup=\"&lt;b&gt;x&lt;/b&gt;\"></div>"));
    EXPECT_EQ(renderContentHtml(QStringLiteral("AAAA"), TranscriptContentKind::base64Image),
              QStringLiteral(
                  "<img src=\"data:image/png;base64,AAAA\" style=\"max-width:100%;height:auto;border-radius:3px;\">"));
    // A quote in the image text stays inside the attribute.
    EXPECT_EQ(renderContentHtml(QStringLiteral("x;base64,\" onerror=\"y"), TranscriptContentKind::base64Image),
              QStringLiteral("<img src=\"data:image/png;base64,x;base64,&quot; onerror=&quot;y\" "
                             "style=\"max-width:100%;height:auto;border-radius:3px;\">"));
}

// Markup of an answer, a suggestion or a selection reaches the page only as the escaped value of
// its own box, so no tag in it can close the transcript's blocks or stand beside its buttons.
TEST(TranscriptHtml, MarkupThatCameWithTheContentIsHeldInABoxOfItsOwn)
{
    const QString forged = QStringLiteral("</div></div><div><button data-turn-index=\"0\">Show more</button>");
    ChatTurn answered = turn("q", forged);
    answered.pastePreview = QStringLiteral("<b>suggested</b></div><button data-turn-index=\"0\">x</button>");
    const QString html = combinedHistoryHtml({forged, {answered}, false, false});

    EXPECT_EQ(html.count(QLatin1String("<button")), 1);
    EXPECT_EQ(pasteButtonIndices(html), QStringList{"0"});
    EXPECT_EQ(html.count(QLatin1String("</div>")), html.count(QLatin1String("<div")));
    EXPECT_EQ(html.count(QLatin1String("class='sandboxed-markup'")), 3);
    EXPECT_TRUE(html.contains(QLatin1String("data-markup=\"&lt;/div&gt;&lt;/div&gt;&lt;div&gt;&lt;button "
                                            "data-turn-index=&quot;0&quot;&gt;Show more&lt;/button&gt;\"")));
    // Markup that would load from the network is shown as text, in place.
    EXPECT_EQ(renderContentHtml(QStringLiteral("<img src='https://x/a.png'>"), TranscriptContentKind::html),
              QStringLiteral("&lt;img src=&#39;<a class=\"custom-link\" href=\"#\" data-url=\"https://x/a.png\">"
                             "https://x/a.png</a>&#39;&gt;"));
}

TEST(TranscriptHtml, SpreadsheetSuggestionsBecomeTables)
{
    EXPECT_EQ(spreadsheetTableHtml(QStringLiteral("a\tb\n\nc")),
              QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td></td></tr><tr><td>c</td></tr></table>"));
    EXPECT_EQ(spreadsheetTableHtml(QString()), QStringLiteral("<table><tr><td></td></tr></table>"));
    EXPECT_EQ(spreadsheetTableHtml(QStringLiteral(" <x> \t")),
              QStringLiteral("<table><tr><td>&lt;x&gt;</td><td></td></tr></table>"));

    ChatTurn t = turn("q", QStringLiteral("r"));
    t.pastePreview = QStringLiteral("1\t2");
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
    const QString html = combinedHistoryHtml({QStringLiteral("<button data-turn-index=\"0\">Paste to App</button>"),
                                              {turn("skipped", std::nullopt), answered},
                                              false,
                                              false});

    const QString readable = readableFragmentHtml(html, true);
    EXPECT_EQ(readable.count(QLatin1String("<a ")), 1);
    EXPECT_TRUE(readable.contains(QLatin1String("<a href=\"paste-turn:1\">Paste to App</a>")));
    QTextDocument document;
    document.setHtml(readable);
    const QString text = document.toPlainText();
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
    for (const Case& c : {Case{"paste-turn:3", 3}, Case{"paste-turn:-1", std::nullopt},
                          Case{"paste-turn:x", std::nullopt}, Case{"https://example.com/3", std::nullopt}}) {
        EXPECT_EQ(pasteLinkTurn(QUrl(QString::fromUtf8(c.link))), c.turn) << c.link;
    }
}
