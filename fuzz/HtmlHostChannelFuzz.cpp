// The HTML host channel's incoming lines, from a host that may write anything, cut into reads
// anywhere: each line comes out as exactly one message or one reason it was dropped, whatever the
// cuts; a message written back onto the channel reads as the same message; a line over the limit
// is dropped whole.
#include "ui/HtmlHostLineReader.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QList<HtmlHostLineReader::Line> readInCuts(const QByteArray& input, qsizetype limit, qsizetype readLength)
{
    HtmlHostLineReader reader(limit);
    QList<HtmlHostLineReader::Line> lines;
    for (qsizetype at = 0; at < input.size(); at += readLength) {
        lines += reader.read(QByteArrayView(input).sliced(at, std::min(readLength, input.size() - at)));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the limit and the length of the reads.
    const qsizetype limit = 1 + data[0] % 128;
    const qsizetype readLength = 1 + data[1] % 16;
    const QByteArray input(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    const QList<HtmlHostLineReader::Line> lines = readInCuts(input, limit, readLength);
    if (lines != readInCuts(input, limit, input.size() + 1)) {
        std::abort();
    }
    QByteArray complete = input;
    complete.replace("\r\n", "\n").replace('\r', '\n');
    complete.truncate(complete.lastIndexOf('\n') + 1);
    if (lines.size() != complete.count('\n')) {
        std::abort();
    }
    const QList<QByteArray> written = complete.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const auto* message = std::get_if<QJsonObject>(&lines.at(index));
        if (written.at(index).size() > limit) {
            if (message) {
                std::abort();
            }
            continue;
        }
        if (!message) {
            continue;
        }
        HtmlHostLineReader again;
        const QList<HtmlHostLineReader::Line> back =
            again.read(QByteArray(QJsonDocument(*message).toJson(QJsonDocument::Compact) + '\n'));
        if (back.size() != 1 || back.at(0) != lines.at(index)) {
            std::abort();
        }
    }
    return 0;
}
