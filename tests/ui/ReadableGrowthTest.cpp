/*
 * Lays pairs of HTML fragments out as two documents and asks readableGrowth what turns the first
 * into the second. The answer has two halves that must agree: how many characters go from the end
 * of the old document, and the position in the new one from which text is taken over.
 */
#include "ui/ReadableGrowth.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

// A block's next version is handed over as its paragraphs from the first one that changed on (in
// text or in format), after a paragraph break; one whose first paragraph changed is made anew.
TEST(ReadableGrowth, IsTheParagraphsFromTheFirstThatChanged)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        // Empty where the block is made anew. Otherwise it counts the paragraph break too: "one",
        // break, "two" fills positions 0 to 6, so dropping from the break at 3 takes 4 characters.
        std::optional<int> dropped;
        QString rest;
    };
    const QList<Case> cases{
        {"nothing before", QString(), QStringLiteral("<p>one</p>"), std::nullopt, QString()},
        {"the first paragraph changed", QStringLiteral("<p>one</p><p>two</p>"),
         QStringLiteral("<p>one more</p><p>two</p>"), std::nullopt, QString()},
        {"the last paragraph grew", QStringLiteral("<p>one</p><p>two</p>"),
         QStringLiteral("<p>one</p><p>two and</p><p>three</p>"), 4, QStringLiteral("\ntwo and\nthree")},
        {"a paragraph's format changed", QStringLiteral("<p>one</p><p>two</p>"),
         QStringLiteral("<p>one</p><p><b>two</b></p>"), 4, QStringLiteral("\ntwo")},
        {"the same", QStringLiteral("<p>one</p><p>two</p>"), QStringLiteral("<p>one</p><p>two</p>"), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument before;
        before.setHtml(c.before);
        QTextDocument after;
        after.setHtml(c.after);
        const std::optional<ReadableGrowth> growth = readableGrowth(before, after);
        // Stops the test on a mismatch, so *c.dropped below is read only where it holds a value.
        ASSERT_EQ(growth.has_value(), c.dropped.has_value());
        if (growth) {
            EXPECT_EQ(growth->dropped, *c.dropped);
            QTextCursor rest(&after);
            rest.setPosition(growth->from);
            rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            EXPECT_EQ(rest.selection().toPlainText().toStdString(), c.rest.toStdString());
        }
    }
}
