#include "platform/ShallowMarkup.h"

#include <gtest/gtest.h>

// Two elements deep at most: what a browser's parser opens deeper is left out, its text kept,
// and what opens nothing there is kept as written. "/>" closes only an element of a drawing or
// formula; a raw-text element's text opens nothing for a browser, and a left-out one's stays
// text, while Qt's parser reads it as markup (a style is one only in HTML, as in a drawing's desc,
// not in a formula's, whose elements a div breaks out of); a script's end tag after "<!--<script>" ends
// nothing; a drawing's CDATA section is text for a browser; a comment ends where a browser ends
// it, and one at "<?", where Qt's parser would open an element, is left out for Qt's; a name goes
// on past a vertical tab or a no-break space, and only its ASCII letters are lowered.
TEST(ShallowMarkup, LeavesOutWhatAParserNestsDeeper)
{
    struct Case {
        QString html;
        QString shallow;
        RawTextReading rawText = RawTextReading::asText;
    };
    const Case cases[] = {
        {"<div><div><div>x</div></div></div>y", "<div><div>x</div></div>y"},
        {"<div/><div/><div/>x", "<div/><div/>x"},
        {"<svg><g/><g/><g/>x</svg>", "<svg><g/><g/><g/>x</svg>"},
        {"<p><br/><br/><br/>x", "<p><br/><br/><br/>x"},
        {"<svg><foreignObject><div/>x", "<svg><foreignObject>x"},
        {"<svg><div/><div/><div/>x", "<svg><div/><div/>x"},
        {"<svg><g a=\v\"x\"/><g a=\v\"x\"/>y", "<svg><g a=\v\"x\"/>y"},
        {QStringLiteral("<svg><g a=\u00a0\"x\"/><g a=\u00a0\"x\"/>y"), QStringLiteral("<svg><g a=\u00a0\"x\"/>y")},
        {"<div><textarea><div><div>x</div></div></textarea>", "<div><textarea><div><div>x</div></div></textarea>"},
        {"<div><textarea><div><div>x</div></div></textarea>", "<div><textarea>x</textarea>", RawTextReading::asMarkup},
        {"<div><noscript><div><div>x", "<div><noscript>x"},
        {"<div><div><textarea>a<b>&amp;</b></textarea>c", "<div><div>a&lt;b>&amp;&lt;/b><br>c"},
        {"<div><div><xmp>a<b>&amp;</b></xmp>c", "<div><div>a&lt;b>&amp;amp;&lt;/b><br>c"},
        {"<div><textarea\v><div><div>x", "<div><textarea\v>x"},
        {QStringLiteral("<div><textarea\u00a0><div><div>x"), QStringLiteral("<div><textarea\u00a0>x")},
        {"<!-- a --!><div><div><div>x", "<!-- a --!><div><div>x"},
        {"</3 <div><div><div>x", "</3 <div><div><div>x"},
        {QStringLiteral("<div><lin\u212a><lin\u212a>x"), QStringLiteral("<div><lin\u212a>x")},
        {QStringLiteral("<div><no\u017fcript><div><div>x"), QStringLiteral("<div><no\u017fcript>x")},
        {"<div><script><!--<script></script><div><div>x</script>",
         "<div><script><!--<script></script><div><div>x</script>"},
        {"<svg><foreignObject><![CDATA[<g><g>]]>x", "<svg><foreignObject><![CDATA[<g><g>]]>x"},
        {"<math><desc><style><div>x", "<math><desc><div>x"},
        {"<svg><desc><style><div>x", "<svg><desc>&lt;div>x"},
        {"<?x><?x><?x>x", "x", RawTextReading::asMarkup},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shallowMarkup(c.html, 2, c.rawText).toStdString(), c.shallow.toStdString()) << c.html.toStdString();
    }
}
