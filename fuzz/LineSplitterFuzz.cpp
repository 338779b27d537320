// The line splitter over any bytes cut into reads anywhere: the lines it hands out, joined with
// LF, are the input with each terminator (LF, CR, CR LF) made one LF, whatever the cuts; a line
// over the limit comes out as its length only.
#include "core/services/LineSplitter.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray normalised(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the limit and the length of the reads.
    const qsizetype limit = 1 + data[0] % 64;
    const size_t readLength = 1 + data[1] % 16;
    const QByteArray input(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    LineSplitter splitter(limit);
    for (qsizetype at = 0; at < input.size(); at += qsizetype(readLength)) {
        splitter.append(
            QByteArrayView(input).sliced(at, std::min<qsizetype>(qsizetype(readLength), input.size() - at)));
    }
    splitter.finish();

    QList<QByteArray> lines;
    while (splitter.hasLine()) {
        const LineSplitter::Line line = splitter.takeLine();
        if (line.droppedLength > 0 && (line.droppedLength <= limit || !line.bytes.isEmpty())) {
            std::abort();
        }
        if (line.bytes.size() > limit) {
            std::abort();
        }
        lines << (line.droppedLength > 0 ? QByteArray(qsizetype(line.droppedLength), '?') : line.bytes);
    }

    // Dropped lines are compared by length only.
    QList<QByteArray> expected = normalised(input).split('\n');
    if (!expected.isEmpty() && expected.last().isEmpty()) {
        expected.removeLast(); // the text ended with a terminator: no empty last line
    }
    if (expected.size() != lines.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool dropped = expected[i].size() > limit;
        if (dropped ? lines[i].size() != expected[i].size() : lines[i] != expected[i]) {
            std::abort();
        }
    }
    return 0;
}
