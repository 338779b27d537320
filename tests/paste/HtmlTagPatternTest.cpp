#include "paste/HtmlTagPattern.h"

#include <gtest/gtest.h>

TEST(HtmlTagPattern, ATagAnywhereMakesTheTextHtml)
{
    struct Case {
        const char* text;
        bool html;
    };
    const Case cases[] = {
        {"<b>x</b>", true},     {"see <a href='x'>here</a>", true},
        {"a<b c>d", true},      {"a < b and c > d", false},
        {"1<2 and 3>2", false}, {"<>", false},
        {"< b>", false},        {"plain", false},
        {"<br", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsHtmlTag(QString::fromUtf8(c.text)), c.html) << c.text;
    }
}
