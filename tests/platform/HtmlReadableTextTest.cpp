#include "platform/HtmlReadableText.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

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
        {"<p>before</p><LINK rel=\"stylesheet\" href=\"a>b.css\"><p>after</p><link href=x/><p>end</p>",
         "before\nafter\nend"},
        {QStringLiteral("<p>before</p><lin\u212a><p>after</p>"), "before\nafter"},
        {QStringLiteral("<b>[ŽLUŤOUČKÝ 块]</b>"), QStringLiteral("[ŽLUŤOUČKÝ 块]")},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlReadableText(c.html), c.text) << c.html.toStdString();
    }
}

// Where the markup goes, inside a body, a browser ignores the tags of a head and of a whole
// document and shows nothing of a head's own elements: none of them hides what follows it.
TEST(HtmlReadableText, TagsOfAHeadOrAWholeDocumentInsideTheTextHideNothingAroundThem)
{
    struct Case {
        QString html;
        QString text;
    };
    const Case cases[] = {
        {"<p>VORWORT <head> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <HEAD profile=\"a>b\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT</p><head>KOPF</head><p>NACHWORT</p>", "VORWORT\nKOPF\nNACHWORT"},
        {"<p>VORWORT </head> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <html lang=\"de\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <body bgcolor=\"red\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT </body> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT </html> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <base href=\"https://example.com/\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <meta charset=\"utf-8\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <title>TITEL</title> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<p>VORWORT <frameset cols=\"50%,50%\"> NACHWORT</p>", "VORWORT NACHWORT"},
        {"<html><head><title>TITEL</title><meta charset=\"utf-8\"></head>"
         "<body><p>VORWORT</p><p>NACHWORT</p></body></html>",
         "VORWORT\nNACHWORT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlReadableText(c.html).toStdString(), c.text.toStdString()) << c.html.toStdString();
        EXPECT_TRUE(htmlReadableMarkup(c.html).html.contains(QLatin1String("NACHWORT"))) << c.html.toStdString();
    }
}

// Elements opened and never closed, thousands deep, read as their text, each block on a line of its
// own as in shallow markup; and the reading takes time in proportion to the markup's length, not
// to its square: four times the depth takes about four times as long (the square would be
// sixteen).
TEST(HtmlReadableText, MarkupNestedThousandsDeepReadsAsItsTextInLinearTime)
{
    const auto nestedBlocks = [](int depth) {
        QString html;
        QStringList lines;
        for (int level = 0; level < depth; ++level) {
            html += QStringLiteral("<div>level %1 <b>").arg(level);
            lines << QStringLiteral("level %1 ").arg(level);
        }
        return std::pair(html, lines.join(u"\n"));
    };
    const auto [blocks, blockLines] = nestedBlocks(3000);
    EXPECT_EQ(htmlReadableText(blocks), blockLines);
    EXPECT_EQ(htmlReadableText(QStringLiteral("<i>x</i>a<b>").repeated(3000)), QStringLiteral("xa").repeated(3000));

    const auto fastestMs = [](const QString& html) {
        qint64 fastest = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            htmlReadableText(html);
            fastest = std::min(fastest, timer.nsecsElapsed());
        }
        return double(fastest) / 1e6;
    };
    const QString unit = QStringLiteral("<div>");
    const double shallower = fastestMs(unit.repeated(4000));
    const double deeper = fastestMs(unit.repeated(16000));
    EXPECT_LT(deeper, 8 * std::max(shallower, 1.0)) << shallower << " ms, four times as deep " << deeper << " ms";
}
