#include "platform/HtmlReadableText.h"

#include <gtest/gtest.h>

TEST(HtmlReadableText, IsWhatAReaderOfTheHtmlSees)
{
    struct Case {
        QString html;
        QString text;
    };
    const Case cases[] = {
        {"<b>bold</b> and plain", "bold and plain"},
        {"Tom &amp; Jerry &lt;3 &quot;x&quot; &#169;&nbsp;end", QStringLiteral("Tom & Jerry <3 \"x\" © end")},
        {"one<br>two<br/>three", "one\ntwo\nthree"},
        {"<p>first</p><p>second</p>", "first\nsecond"},
        {"<ul><li>a</li><li><i>b</i></li></ul>", "a\nb"},
        {"a\n   b\t\tc", "a b c"},
        {"<span style=\"color:red\">red</span><img src=\"x.png\">!", "red!"},
        {"1 < 2 and <i>x</i> <3 <", "1 < 2 and x <3 <"},
        {QStringLiteral("<b>[ŽLUŤOUČKÝ 块]</b>"), QStringLiteral("[ŽLUŤOUČKÝ 块]")},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlReadableText(c.html), c.text) << c.html.toStdString();
    }
}
