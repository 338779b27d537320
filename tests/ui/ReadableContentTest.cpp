#include "ui/ReadableContent.h"

#include <QTest>
#include <gtest/gtest.h>

// A stream that grows the last block has that block alone made again, handed over as rich text the
// view only inserts (parsing it would hold the view); a content's blocks are handed over one at a
// time; of the contents handed over while one is being made, only the newest is made next, and
// nothing for a content that did not change.
TEST(ReadableContent, MakesOnlyTheBlocksThatChangedAndOfWaitingContentsTheNewest)
{
    ReadableContent readable(false);
    struct Change {
        qsizetype keep = 0;
        QList<QTextDocumentFragment> blocks;
    };
    QList<Change> changes;
    QObject::connect(&readable, &ReadableContent::changed,
                     [&](qsizetype keep, const QList<QTextDocumentFragment>& blocks) {
                         changes.append({keep, blocks});
                     });
    const auto answer = [](const char* end) {
        return HtmlPageContent{{QStringLiteral("<p>question</p>"), QStringLiteral("<p>answer <b>%1</b></p>").arg(end)}};
    };

    readable.setContent(answer("one"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 2; }));
    for (qsizetype block = 0; block < 2; ++block) {
        EXPECT_EQ(changes.at(block).keep, block);
        ASSERT_EQ(changes.at(block).blocks.size(), 1);
    }
    EXPECT_EQ(changes.at(0).blocks.at(0).toPlainText(), QStringLiteral("question"));
    EXPECT_EQ(changes.at(1).blocks.at(0).toPlainText(), QStringLiteral("answer one"));

    for (const char* end : {"two", "three", "four"}) {
        readable.setContent(answer(end));
    }
    readable.setContent(answer("four"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return changes.last().blocks.constLast().toPlainText().contains(QLatin1String("four")); }));
    QTest::qWait(100);
    ASSERT_EQ(changes.size(), 4) << "the first handed over, then the newest";
    for (const Change& change : changes.mid(2)) {
        EXPECT_EQ(change.keep, 1);
        EXPECT_EQ(change.blocks.size(), 1);
    }
    EXPECT_EQ(changes.at(2).blocks.at(0).toPlainText(), QStringLiteral("answer two"));
}

// A block of thousands of lines is handed over in parts of whole lines, one after the other, that
// together are its text.
TEST(ReadableContent, HandsALongBlockOverInParts)
{
    ReadableContent readable(false);
    QString shown;
    int parts = 0;
    QObject::connect(&readable, &ReadableContent::changed, [&](qsizetype, const QList<QTextDocumentFragment>& blocks) {
        shown = blocks.constFirst().toPlainText();
        ++parts;
    });
    QObject::connect(&readable, &ReadableContent::lastBlockGrew, [&](int dropped, const QTextDocumentFragment& rest) {
        shown.chop(dropped);
        shown += rest.toPlainText();
        ++parts;
    });
    QStringList lines;
    for (int line = 0; line < 5000; ++line) {
        lines.append(QStringLiteral("line %1").arg(line));
    }

    readable.setContent(HtmlPageContent{{QStringLiteral("<pre>%1</pre>").arg(lines.join(u'\n'))}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.endsWith(QLatin1String("line 4999")); }));
    EXPECT_GT(parts, 1);
    EXPECT_EQ(shown.toStdString(), lines.join(u'\n').toStdString());
}
