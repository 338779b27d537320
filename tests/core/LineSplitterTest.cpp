/*
 * Checks that a byte stream is cut into lines at LF, CR or CR LF however the reads divide it. The
 * helper appends each read and takes the lines ready so far, then finishes the stream and takes
 * what is left. Text is decoded only from whole lines, so a character split between reads comes
 * out intact.
 */
#include "core/services/LineSplitter.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Feeds the reads in order, then ends the stream; a dropped line is written as "<dropped N>".
QStringList split(const QList<QByteArray>& reads, qsizetype maximumLength = LineSplitter::defaultMaximumLength)
{
    LineSplitter splitter(maximumLength);
    QStringList lines;
    const auto takeAll = [&] {
        while (splitter.hasLine()) {
            const LineSplitter::Line line = splitter.takeLine();
            lines << (line.droppedLength > 0 ? QStringLiteral("<dropped %1>").arg(line.droppedLength)
                                             : QString::fromUtf8(line.bytes));
        }
    };
    for (const QByteArray& read : reads) {
        splitter.append(read);
        takeAll();
    }
    // An unterminated last line, such as the "b" of "a\nb", can be known to be whole only now,
    // hence the second takeAll.
    splitter.finish();
    takeAll();
    return lines;
}

} // namespace

TEST(LineSplitterTest, CutsLinesAtEveryTerminatorWhereverTheReadsEndAndDropsOverlongOnes)
{
    struct Case {
        const char* name;
        QList<QByteArray> reads;
        QStringList lines;
        qsizetype limit = LineSplitter::defaultMaximumLength;
    };
    // An LF that opens a read belongs to a CR that ended the one before, even with an empty read
    // between them. The dropped length counts the whole line without its terminator: "ab", "cd",
    // "ef", "gh\r" gives 8 at a limit of 4.
    const Case cases[] = {
        {"LF, CR and CR LF each end one line", {"a\nb\rc\r\nd\n"}, {"a", "b", "c", "d"}},
        {"empty lines are lines", {"\n\r\n\r"}, {"", "", ""}},
        {"CR LF split across two reads is one terminator", {"a\r", "\nb\n"}, {"a", "b"}},
        {"CR ending a read, then a line", {"a\r", "b\r", "", "\n"}, {"a", "b"}},
        {"a line spread over many reads", {"da", "ta: ", "{\"k\"", ":1}", "\n"}, {"data: {\"k\":1}"}},
        {"a character split across reads", {"\xC3", "\xA9\n"}, {"é"}},
        {"the last line needs no terminator", {"a\nb"}, {"a", "b"}},
        {"a CR at the very end adds no line", {"a\r"}, {"a"}},
        {"nothing", {}, {}},
        {"a line of exactly the limit is kept", {"abcd\n"}, {"abcd"}, 4},
        {"one byte more is dropped, the next line kept", {"abcde\nok\n"}, {"<dropped 5>", "ok"}, 4},
        {"growing over the limit across reads", {"ab", "cd", "ef", "gh\r", "\nok"}, {"<dropped 8>", "ok"}, 4},
        {"a body that never ends a line", {"abcdef", "ghijkl", "mnop"}, {"<dropped 16>"}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split(c.reads, c.limit), c.lines) << c.name;
    }
}
