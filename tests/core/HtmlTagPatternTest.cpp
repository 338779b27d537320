/*
 * Checks four predicates on text: whether it holds a tag, whether it holds an element that loads
 * from the network, whether it may be rendered as markup, and whether something left open swallows
 * what follows. Small tables of text and expected answer fix the meaning. Strings of hundreds of
 * thousands of characters fix the cost, because a search that restarts at each "<" takes quadratic
 * time on them. The predicates get nothing but the text, so rows and tests do not depend on each
 * other.
 */
#include "core/HtmlTagPattern.h"

#include <gtest/gtest.h>

TEST(HtmlTagPattern, ATagAnywhereMakesTheTextHtml)
{
    struct Case {
        const char* text;
        bool html;
    };
    // A tag needs an ASCII letter right after "<" and a ">" somewhere later. So "a<b c>d" counts,
    // "1<2 and 3>2" fails on the digit and "< b>" on the space, while "<<b>" passes through its
    // second "<".
    const Case cases[] = {
        {"<b>x</b>", true},     {"see <a href='x'>here</a>", true},
        {"a<b c>d", true},      {"a < b and c > d", false},
        {"1<2 and 3>2", false}, {"<>", false},
        {"< b>", false},        {"plain", false},
        {"<br", false},         {"<b\n>", true},
        {"<1 <b", false},       {"<é>", false},
        {"x<", false},          {"<<b>", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsHtmlTag(QString::fromUtf8(c.text)), c.html) << c.text;
    }
}

// A streamed chunk can carry this; a search that starts over at each letter never finishes it.
TEST(HtmlTagPattern, AnOpeningWithoutCloseIsNoTagHoweverLong)
{
    const QString longWord = QStringLiteral("<") + QString(200000, QLatin1Char('a'));
    // 100000 openings in 200000 characters without one ">". Restarting at each opening would read
    // about 100000 * 100000 = 10^10 characters.
    const QString manyOpenings = QStringLiteral("<a").repeated(100000);
    EXPECT_FALSE(containsHtmlTag(longWord));
    EXPECT_FALSE(containsHtmlTag(manyOpenings));
    // One ">" at the far end turns the same text into a tag, so the search must not stop after
    // some fixed length.
    EXPECT_TRUE(containsHtmlTag(QString(manyOpenings + QLatin1Char('>'))));
}

TEST(HtmlTagPattern, MarkupLoadingFromTheNetworkIsFoundAnywhereInTheText)
{
    struct Case {
        const char* html;
        bool external;
    };
    const Case cases[] = {
        {"<img src=\"https://x.com/a.png\">", true},
        {"<IMG SRC='HTTP://x.com/a.png'>", true},
        {"< \n iframe width=1 src = \"//x.com\">", true},
        {"<scripts src='http://x'>", true},
        {"<link rel=x href='http:x' data-a>", true},
        {"text <b>then</b> <audio\ncontrols src=\"http://x\"></audio>", true},
        {"<video src=\"http://x>y\"  >", true},
        {"<img <img src='http://x'>", true},
        {"<img src='data:image/png;base64,AA'>", false},
        {"<img alt=x> src='http://x'>", false},
        {"<img src=http://x>", false},
        {"<img src='http://x", false},
        {"<img src='http://x'", false},
        {"<img src=\"ftp://x\">", false},
        {"<div src='http://x'>", false},
        {"<a href='https://x'>", false},
        {"&lt;img src='http://x'&gt;", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsExternalResourceTag(QString::fromUtf8(c.html)), c.external) << c.html;
    }
}

// An agent's answer or a copied page can be any size and shape; a search that starts over at
// each opening never finishes these.
TEST(HtmlTagPattern, LongOpeningsWithoutAnEndAreAnsweredInOnePass)
{
    const QString letters(250000, QLatin1Char('a'));
    struct Case {
        QString text;
        bool tag;
        bool external;
    };
    // Each row would hold up a restarting search at another place: in a name, at the next opening,
    // inside an open quote or among repeated attributes. 256000 copies of "<img " make 1280000
    // characters. The last row ends in one complete img, so both answers must still turn true
    // after 100000 openings.
    const Case cases[] = {
        {QStringLiteral("<a") + letters, false, false},
        {QStringLiteral("<img ").repeated(256000), false, false},
        {QStringLiteral("<img ").repeated(256000) + QLatin1Char('>'), true, false},
        {QStringLiteral("<img src='http://") + letters, false, false},
        {QStringLiteral("<img ") + QStringLiteral("src='http://x' ").repeated(50000), false, false},
        {QStringLiteral("<script ") + QStringLiteral("src= ").repeated(100000) + QLatin1Char('>'), true, false},
        {QStringLiteral("<a").repeated(100000) + QStringLiteral("<img src='http://x'>"), true, true},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters go into a failure message, since some texts run to over a
        // million.
        EXPECT_EQ(containsHtmlTag(c.text), c.tag) << c.text.left(40).toStdString();
        EXPECT_EQ(containsExternalResourceTag(c.text), c.external) << c.text.left(40).toStdString();
    }
}

// An element that opens and never closes hides the rest of an answer from a reader, from a copy
// and from the plain text a paste offers; such text is not rendered as markup.
TEST(HtmlTagPattern, MarkupIsRenderedOnlyWhenNothingInItSwallowsTheRest)
{
    struct Case {
        const char* text;
        // False for either of two reasons: the text has no tag at all, as in "plain" and "a <
        // style> b", or something opened in it runs to the end.
        bool renderable;
    };
    // Inside svg or math, style is an ordinary element that the closing "</svg>" or "</math>" ends
    // with it, so "<svg><style>a</svg><b>b</b>" is true. Where HTML content begins again, as in
    // desc within svg or mi within math, style swallows text as usual and the row is false. Names
    // must match whole: "title\v" is another element and opens nothing, while "\r" ends the name,
    // so "<title\r>" does swallow the rest.
    const Case cases[] = {
        {"<b>x</b> then more", true},
        {"Im Kopf steht <style> fuer diesen Zweck. REST", false},
        {"<p>a</p><STYLE type=x>b", false},
        {"<script>x", false},
        {"<title>x", false},
        {"<textarea rows=2>x", false},
        {"<noscript>x", true},
        {"<p>x</p><plaintext>y</plaintext>", false},
        {"<p>x</p><!-- open", false},
        {"<p>x</p><!x", false},
        {"<p>x</p><style>p{}</style> more", true},
        {"<script>a</SCRIPT >b", true},
        {"<title>a</title\n>b", true},
        {"<style>a</styles> b", false},
        {"<style>a</style", false},
        {"<textarea>a <b>b</b>", false},
        {"<script>'</style>'</script><p>b</p>", true},
        {"<p title=\"<style>\">a</p>", true},
        {"<p title='a>b<style>'>a</p>", true},
        {"<p class=it's>a</p><style>", false},
        {"<!-- <style> --> <b>a</b>", true},
        {"<!--> <b>a</b>", true},
        {"<b>a</b> <!-- x --!> b", true},
        {"<b>a</b> </ x> b", true},
        {"<b>a</b> then <style", true},
        {"<b>a</b> then <style title='>", true},
        {"a <style> b", false},
        {"a < style> b", false},
        {"<b>a</b> <title\v>b", true},
        {"<b>a</b> <title\xc2\xa0>b", true},
        {"<b>a</b> <title\r>b", false},
        {"<p title=\v'>a<style>b'>c", false},
        {"<p title=\xc2\xa0'>a<style>b'>c", false},
        {"<b>a</b> <no\u017fcript>b", true},
        {"<svg><![CDATA[>a<!--]]></svg><b>b</b>", true},
        {"<math><mi><![CDATA[>a<!--]]></mi></math><b>b</b>", true},
        {"<script><!--<script></script>a", false},
        {"<svg><style>a</svg><b>b</b>", true},
        {"<svg><desc><style>a</svg><b>b</b>", false},
        {"<svg><title><textarea>a</svg><b>b</b>", false},
        {"<math><desc><style>a</math><b>b</b>", true},
        {"<math><title><style>a</math><b>b</b>", true},
        {"<math><svg><foreignObject><style>a</math><b>b</b>", true},
        {"<math><mi><style>a</math><b>b</b>", false},
        {"<math><mi><mglyph><style>a</math><b>b</b>", true},
        {"<math><annotation-xml><style>a</math><b>b</b>", true},
        {"<math><annotation-xml encoding=Text/HTML><style>a</math><b>b</b>", false},
        {"<math><annotation-xml><svg><desc><style>a</math><b>b</b>", false},
        {"plain", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRenderableMarkup(QString::fromUtf8(c.text)), c.renderable) << c.text;
    }
}

TEST(HtmlTagPattern, ElementsLeftOpenAreFoundInOnePass)
{
    // The "</x>" is no end tag for style, so each of the 60000 elements has a false end to pass
    // before its real one.
    const QString closed = QStringLiteral("<style>a</x></style>").repeated(60000);
    EXPECT_FALSE(swallowsTheRest(closed));
    // After the closed elements one script opens, and each "</scrip" begins like its end tag but
    // none completes it, so the script stays open to the end.
    EXPECT_TRUE(
        swallowsTheRest(QString(closed + QStringLiteral("<script>") + QStringLiteral("</scrip").repeated(60000))));
    // There is no ">" in this text, so no tag in it is ever complete and nothing is opened.
    EXPECT_FALSE(swallowsTheRest(QStringLiteral("<p title=\"").repeated(100000)));
    EXPECT_FALSE(swallowsTheRest(QStringLiteral("<!-- a -->").repeated(100000)));
}
