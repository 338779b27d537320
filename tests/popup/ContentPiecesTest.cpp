#include "popup/ContentPieces.h"

#include "DeclaredPictures.h"
#include "TestImages.h"

#include <QElapsedTimer>

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The least time of a few runs: a loaded machine slows some of them, not every one.
qint64 leastNanoseconds(const std::function<void()>& run)
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        least = std::min(least, timer.nsecsElapsed());
    }
    return least;
}

// Each piece as its elements opened again, a "|", and its text.
std::string piecesText(const QList<ContentPiece>& pieces)
{
    QStringList shown;
    for (const ContentPiece& piece : pieces) {
        shown.append(piece.reopening + QLatin1Char('|') + piece.text);
    }
    return shown.join(QStringLiteral(" ## ")).toStdString();
}

} // namespace

// An answer of markup on one line, however it nests, is cut in time that grows as its length does:
// four times the length, about four times the time (a search back to the answer's start from each
// tag made it sixteen).
TEST(ContentPieces, ALongLineIsCutInTimeLinearInItsLength)
{
    struct Shape {
        const char* what;
        const char* unit;
    };
    for (const Shape& shape : {Shape{"dense markup", "<i>x</i>a<b>"}, Shape{"elements never closed", "<div>"},
                               Shape{"balanced paragraphs", "<p>word <b>bold</b></p>"}}) {
        SCOPED_TRACE(shape.what);
        const QString unit = QString::fromLatin1(shape.unit);
        const qsizetype units = 64 * 1024 / unit.size();
        const QString shorter = unit.repeated(units);
        const QString longer = unit.repeated(4 * units);
        ASSERT_EQ(transcriptContentKind(longer), TranscriptContentKind::html);
        const qint64 shorterTime = leastNanoseconds([&] { contentPieces(shorter, 4096); });
        const qint64 longerTime = leastNanoseconds([&] { contentPieces(longer, 4096); });
        EXPECT_LT(longerTime, 8 * shorterTime) << shorterTime << " ns, then " << longerTime << " ns";
    }
}

// Each piece is parsed on its own: what is open where one ends is opened again before the next,
// with the attributes that make it what it is, so the rest stays formatted as in the whole. A cut
// tears the fewest elements apart that it can: it goes before an element that would cross it, or
// between a table's rows and a list's items, and only inside one longer than a piece.
TEST(ContentPieces, AnElementAcrossPiecesIsOpenedAgainInTheNext)
{
    struct Case {
        const char* what;
        QString content;
        qsizetype length;
        QString pieces;
    };
    const QList<Case> cases{
        {"a pre keeps its white space, its first line end included",
         QStringLiteral("<pre>one\n\ntwo\nthree\n</pre><p>after</p>"), 12,
         QStringLiteral("|<pre>one\n\n ## <pre>\n|two\nthree\n ## |</pre> ## |<p>after</p>")},
        {"a table goes on as the table, and what follows it is outside",
         QStringLiteral("<table border=\"1\"><tr><td>a1</td></tr><tr><td>a2</td></tr></table><p>after</p>"), 40,
         QStringLiteral("|<table border=\"1\"><tr><td>a1</td></tr> ## <table border=\"1\">|<tr><td>a2</td></tr></table>"
                        "<p>after</p>")},
        {"a closed details stays closed",
         QStringLiteral("<details><summary>More</summary><p>one</p><p>two</p></details><p>after</p>"), 34,
         QStringLiteral(
             "|<details><summary>More</summary> ## <details>|<p>one</p><p>two</p></details> ## |<p>after</p>")},
        {"an open details stays open", QStringLiteral("<details open><summary>More</summary><p>one</p></details>"), 40,
         QStringLiteral("|<details open><summary>More</summary> ## <details open>|<p>one</p></details>")},
        {"a numbered list goes on counting from where it began",
         QStringLiteral("<ol start=\"3\"><li>one</li><li>two</li><li>three</li></ol>"), 26,
         QStringLiteral(
             "|<ol start=\"3\"><li>one</li> ## <ol start=\"4\" start=\"3\">|<li>two</li><li>three</li> ## |</ol>")},
        {"an item cut in two goes on under its own number",
         QStringLiteral("<ol><li>a long first item</li><li>b</li></ol>"), 16,
         QStringLiteral(
             "|<ol><li>a long f ## <ol start=\"1\"><li>|irst item</li> ## <ol start=\"2\">|<li>b</li></ol>")},
        {"an element that crosses the cut begins the next piece",
         QStringLiteral("<p>intro text</p><div><p>inside</p></div>"), 30,
         QStringLiteral("|<p>intro text</p> ## |<div><p>inside</p></div>")},
        {"implied ends close paragraphs, items and cells",
         QStringLiteral("<ul><li><p>one<li>two<div>three</div><li>four and five</ul>"), 40,
         QStringLiteral("|<ul><li><p>one<li>two<div>three</div> ## <ul>|<li>four and five</ul>")},
        {"a div written to close itself in a drawing's HTML opens all the same",
         QStringLiteral("<svg><foreignObject><div/>some words\nin it</div></foreignObject></svg>"), 20,
         QStringLiteral("|<svg><foreignObject> ## <svg><foreignObject>|<div/>some words\n ## "
                        "<svg><foreignObject><div/>|in it</div> ## <svg>|</foreignObject> ## |</svg>")},
        {"a link in a drawing whose unquoted address ends in \"/\" opens",
         QStringLiteral("<svg><a href=x/><text>some words</text></a></svg>"), 30,
         QStringLiteral("|<svg><a href=x/> ## <svg><a href=x/>|<text>some words</text></a> ## |</svg>")},
        {"HTML in a drawing ends the drawing", QStringLiteral("<svg><p>some words in a paragraph</p>"), 20,
         QStringLiteral("|<svg><p>some words i ## <p>|n a paragraph</p>")},
        {"a name that goes on past a vertical tab holds no raw text", QStringLiteral("<b>bold</b> <title\v>long title"),
         100, QStringLiteral("|<b>bold</b> <title\v>long title")},
        {"a style in a drawing holds its elements",
         QStringLiteral("<svg><style><g>some words\nin it</g></style></svg>"), 20,
         QStringLiteral(
             "|<svg><style> ## <svg><style>|<g>some words\n ## <svg><style><g>|in it</g></style> ## |</svg>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(piecesText(contentPieces(c.content, c.length)), c.pieces.toStdString());
    }
    // The page parses the elements opened again together with the piece.
    EXPECT_EQ(contentPieceHtml({TranscriptContentKind::html, QStringLiteral("b</pre>"), QStringLiteral("<pre>\n")}),
              sandboxedMarkupHtml(QStringLiteral("<pre>\nb</pre>")));
}

// Nesting deeper than a page shows is opened again only as deep as it shows.
TEST(ContentPieces, DeepNestingIsOpenedAgainAsDeepAsAPageShows)
{
    const QString deep = QStringLiteral("<div>").repeated(3 * OpenElements::kDeepestShown) + QStringLiteral("end");
    const QList<ContentPiece> pieces = contentPieces(deep, 1000);
    ASSERT_GT(pieces.size(), 2);
    EXPECT_EQ(pieces.last().reopening, QStringLiteral("<div>").repeated(OpenElements::kDeepestShown));
}

// A content that grows, as an answer does while it streams, is cut as it would be afresh at every
// step, whatever the new text turns what came before into: a tag's end, an element that swallows
// the rest from an earlier place, markup where there was text.
TEST(ContentPieces, AGrowingContentIsCutAsItWouldBeAfresh)
{
    const QString wizard = QStringLiteral("\U0001F9D9");
    const QStringList contents{
        QStringLiteral("<ol><li>one</li>\n<li>two &amp; three</li>\n<li><pre>a\nb\n</pre></li></ol><table><tr><td>x"
                       "</td></tr></table><details><summary>s</summary>hidden</details>after"),
        QStringLiteral("prose first, no tag for a while, then <b>bold</b> and <style title=\">\">p{} <i>x</i>"),
        QStringLiteral("<b>x</b> and <!-- a comment --> then <style>s</style><i>") + wizard +
            QStringLiteral("</i>&#x1F9D9;"),
        QStringLiteral("<div>").repeated(40) + QStringLiteral("<p>deep</p>") + QStringLiteral("</div>").repeated(40),
        QStringLiteral("<i>an</i>\n <title x='</ti>'>t</ti"),
        // A picture past the bound is left out as its tag ends, one within it kept, the cell across
        // pieces opened again without its picture.
        QStringLiteral(
            "<table><tr><td background=\"data:image/jpeg;base64,%1\">cell<img src=\"data:image/png;base64,%2\" "
            "alt=\"small\"></td></tr></table><img srcset=\"data:image/gif;base64,%3 2x\">after")
            .arg(QString::fromLatin1(cutJpeg(5700, 5700).toBase64()), pngBase64(2, 2),
                 QString::fromLatin1(gifDeclaring(65535, 65535).toBase64())),
    };
    for (const QString& content : contents) {
        for (const qsizetype length : {3, 8, 20}) {
            SCOPED_TRACE(content.toStdString() + " in pieces of " + std::to_string(length));
            ContentPieces growing(length);
            for (qsizetype size = 0; size <= content.size(); ++size) {
                const QString start = content.first(size);
                ASSERT_EQ(piecesText(growing.update(start)), piecesText(contentPieces(start, length))) << size;
            }
            // Another content altogether is cut afresh.
            const QString other = QStringLiteral("<i>other</i> ").repeated(5);
            EXPECT_EQ(piecesText(growing.update(other)), piecesText(contentPieces(other, length)));
        }
    }
}
