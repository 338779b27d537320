/*
 * Pins down what containsHtmlTag accepts: a < directly followed by an ASCII letter, with a >
 * somewhere later. Short edge cases come first, then texts of about 200,000 characters.
 */
#include "paste/HtmlTagPattern.h"

#include <gtest/gtest.h>

TEST(HtmlTagPattern, ATagAnywhereMakesTheTextHtml)
{
    struct Case {
        const char* text;
        bool html;
    };
    // In <<b> the second < opens the tag, while a space, a digit or é after the < rules it out.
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
    // Scanning to the end from each of the 100,000 openings would take about ten billion steps.
    const QString manyOpenings = QStringLiteral("<a").repeated(100000);
    EXPECT_FALSE(containsHtmlTag(longWord));
    EXPECT_FALSE(containsHtmlTag(manyOpenings));
    EXPECT_TRUE(containsHtmlTag(QString(manyOpenings + QLatin1Char('>'))));
}
