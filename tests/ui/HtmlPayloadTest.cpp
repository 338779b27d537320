/*
 * Feeds markup to makeHtmlPayload and checks which of two results comes back: the markup
 * unchanged, or an escaped text rendering when a tag would fetch something over the network. The
 * table tells them apart only by comparing output with input, so the last test pins the fallback's
 * exact form.
 */
#include "ui/HtmlPayload.h"

#include "CapturedLog.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(HtmlPayload, MarkupThatLoadsFromTheNetworkIsShownAsText)
{
    struct Case {
        const char* html;
        bool asText;
    };
    // The link's address is fetched only on a click and so stays markup, while the later rows load
    // by themselves; they vary case, quoting, a space after the bracket and an address without a
    // scheme.
    const Case cases[] = {
        {"<b>x</b>", false},
        {"<img src=\"data:image/png;base64,AAAA\">", false},
        {"<a href=\"https://x.com\">x</a>", false},
        {"<img src=\"https://x.com/a.png\">", true},
        {"<IMG SRC='HTTP://x.com/a.png'>", true},
        {"< iframe width=1 src=\"//x.com\">", true},
        {"<script src='http://x.com/s.js'></script>", true},
        {"<link rel=stylesheet href=\"https://x.com/s.css\">", true},
        {"<video src=\"http://x.com/v\" autoplay>", true},
    };
    CapturedLog log;
    for (const Case& c : cases) {
        const QString html = QString::fromUtf8(c.html);
        EXPECT_EQ(makeHtmlPayload(html, log.logger()) != html, c.asText) << c.html;
    }
    // A megabyte of openings that never close is markup to show, found so in one pass.
    const QString openings = QStringLiteral("<img ").repeated(256000);
    EXPECT_EQ(makeHtmlPayload(openings, log.logger()), openings);
}

TEST(HtmlPayload, TheTextFallbackKeepsLinesAndLinks)
{
    CapturedLog log;
    const QString payload =
        makeHtmlPayload(QStringLiteral("<img src=\"https://x.com/a.png\">\nsee www.y.com"), log.logger());
    // The address inside src becomes a link too, its quotes are escaped around it, and the newline
    // turns into a br.
    EXPECT_EQ(payload, QStringLiteral("&lt;img src=&quot;") +
                           QStringLiteral("<a class=\"custom-link\" href=\"#\" data-url=\"https://x.com/a.png\">"
                                          "https://x.com/a.png</a>") +
                           QStringLiteral("&quot;&gt;<br>see <a class=\"custom-link\" href=\"#\" "
                                          "data-url=\"http://www.y.com\">www.y.com</a>"));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Detected external resources in HTML")).size(), 1);
}
