/*
 * Covers two layers of link handling. LinkDetector::matches reads plain text and gives each
 * address as a start, a length and a target; linkifyAndEscapeHTML returns text with such addresses
 * wrapped in anchors. Its flag tells how the input is read: true for plain text, which is escaped
 * throughout, false for HTML, whose tags must come through untouched.
 */
#include "ui/Linkify.h"
#include "ui/LinkDetector.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Both arguments go in as they are, so a caller expecting an ampersand has to pass it already
// escaped. The address sits in data-url, while href is a bare "#".
QString anchorTo(const char* target, const char* shown)
{
    return QStringLiteral("<a class=\"custom-link\" href=\"#\" data-url=\"") + QString::fromUtf8(target) +
           QStringLiteral("\">") + QString::fromUtf8(shown) + QStringLiteral("</a>");
}

} // namespace

TEST(LinkDetector, FindsAddressesAsAReaderWouldClickThem)
{
    struct Case {
        const char* text;
        const char* matched; // "" when nothing is found
        const char* target;
    };
    const Case cases[] = {
        {"see https://example.com/a?b=1&c=2 now", "https://example.com/a?b=1&c=2", "https://example.com/a?b=1&c=2"},
        {"go to www.example.com.", "www.example.com", "http://www.example.com"},
        {"(http://x.org/wiki/A_(b))", "http://x.org/wiki/A_(b)", "http://x.org/wiki/A_(b)"},
        {"(see http://x.org)", "http://x.org", "http://x.org"},
        {"mail ann.lee@example.co.uk, please", "ann.lee@example.co.uk", "mailto:ann.lee@example.co.uk"},
        {"\"https://q.com\"", "https://q.com", "https://q.com"},
        {"HTTP://UP.COM", "HTTP://UP.COM", "HTTP://UP.COM"},
        {"just http:// alone", "", ""},
        {"no link here", "", ""},
        {"a@b", "", ""},
        {"file:///etc/passwd", "", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QList<LinkDetector::Match> found = LinkDetector::matches(text);
        if (*c.matched == '\0') {
            EXPECT_TRUE(found.isEmpty()) << c.text;
            continue;
        }
        ASSERT_EQ(found.size(), 1) << c.text;
        // Cutting the text by start and length checks both at once, as a match shifted by one
        // character would give other words.
        EXPECT_EQ(text.mid(found[0].start, found[0].length), QString::fromUtf8(c.matched)) << c.text;
        EXPECT_EQ(found[0].target, QString::fromUtf8(c.target)) << c.text;
    }
}

// Streamed answers can be long and odd; each of these ran in time quadratic in its length.
TEST(LinkDetector, LongRunsAreReadInOnePass)
{
    const QString closers = QStringLiteral("http://a.com/") + QString(200000, u')');
    const QString percents = QStringLiteral("%a").repeated(100000);
    const QList<LinkDetector::Match> found = LinkDetector::matches(closers);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].length, 13);
    EXPECT_TRUE(LinkDetector::matches(percents).isEmpty());
    // The same run of 200000 characters is no address by itself but becomes one when a domain
    // follows, so the reader cannot simply give up on long runs.
    EXPECT_EQ(LinkDetector::matches(percents + QStringLiteral("@b.com")).size(), 1);
}

TEST(Linkify, PlainTextIsEscapedAroundItsLinks)
{
    // The ampersand is escaped in the attribute and in the shown words alike.
    EXPECT_EQ(linkifyAndEscapeHTML(QStringLiteral("a<b> https://x.com/?q=1&r=2 & c"), true),
              QStringLiteral("a&lt;b&gt; ") + anchorTo("https://x.com/?q=1&amp;r=2", "https://x.com/?q=1&amp;r=2") +
                  QStringLiteral(" &amp; c"));
    EXPECT_EQ(linkifyAndEscapeHTML(QString(), true), QString());
    EXPECT_EQ(linkifyAndEscapeHTML(QStringLiteral("x'\"y"), true), QStringLiteral("x&#39;&quot;y"));
}

// A quote in an address must not end the attribute that carries it.
TEST(Linkify, AnAddressCannotBreakOutOfItsAttribute)
{
    const QString html = linkifyAndEscapeHTML(QStringLiteral("https://e.com/x'onmouseover=alert(1)"), true);
    // The anchor's own attributes use double quotes, so any apostrophe in the output could only
    // have come from the address.
    EXPECT_FALSE(html.contains(u'\'')) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("\" on"))) << html.toStdString();
}

TEST(Linkify, HtmlKeepsItsMarkupAndLinksOnlyItsText)
{
    struct Case {
        const char* name;
        QString html;
        QString expected;
    };
    // Addresses are linked only in text between tags, and not inside an existing link, a comment,
    // a script or a style, whatever the case of the tag's name. A "<" followed by a space is text,
    // while a tag cut off at the end counts as markup to the last character. An &amp; already in
    // the text must not be escaped a second time, and abbr must not be taken for the a element it
    // begins like.
    const Case cases[] = {
        {"an href is kept", QStringLiteral("<a href=\"https://x.com\">https://x.com</a> and https://y.com"),
         QStringLiteral("<a href=\"https://x.com\">https://x.com</a> and ") +
             anchorTo("https://y.com", "https://y.com")},
        {"attributes with quotes holding >", QStringLiteral("<img alt='a > https://z.com' src=\"data:x\">"),
         QStringLiteral("<img alt='a > https://z.com' src=\"data:x\">")},
        {"comments", QStringLiteral("<!-- https://c.com --><p>https://p.com</p>"),
         QStringLiteral("<!-- https://c.com --><p>") + anchorTo("https://p.com", "https://p.com") +
             QStringLiteral("</p>")},
        {"script and style",
         QStringLiteral("<style>a{background:url(https://s.com)}</style><SCRIPT>'https://j.com'</script>"),
         QStringLiteral("<style>a{background:url(https://s.com)}</style><SCRIPT>'https://j.com'</script>")},
        {"a less-than sign in text", QStringLiteral("1 < 2 https://n.com"),
         QStringLiteral("1 < 2 ") + anchorTo("https://n.com", "https://n.com")},
        {"entities in a link's text", QStringLiteral("<b>https://e.com/?a=1&amp;b=2</b>"),
         QStringLiteral("<b>") + anchorTo("https://e.com/?a=1&amp;b=2", "https://e.com/?a=1&amp;b=2") +
             QStringLiteral("</b>")},
        {"an unclosed tag passes as markup", QStringLiteral("x <b title='https://u.com"),
         QStringLiteral("x <b title='https://u.com")},
        {"a tag named like a kept element", QStringLiteral("<abbr>https://ab.com</abbr>"),
         QStringLiteral("<abbr>") + anchorTo("https://ab.com", "https://ab.com") + QStringLiteral("</abbr>")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linkifyAndEscapeHTML(c.html, false), c.expected) << c.name;
    }
}
