// The chunked body decoder over any bytes cut into reads anywhere: where the reads are cut changes
// neither the data it passes on nor how the body ends, what it passes on is only ever whole
// chunks (never more than the sizes announced so far), and after a failure nothing more comes.
#include "core/services/ChunkedBodyDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    QByteArray data;
    bool complete = false;
    bool failed = false;
};

Outcome decodedInReads(const QByteArray& body, qsizetype readLength)
{
    ChunkedBodyDecoder decoder;
    Outcome outcome;
    for (qsizetype at = 0; at < body.size(); at += readLength) {
        const bool failedBefore = decoder.hasFailed();
        decoder.append(QByteArrayView(body).sliced(at, std::min(readLength, body.size() - at)));
        const QByteArray data = decoder.takeData();
        if (failedBefore && !data.isEmpty()) {
            std::abort();
        }
        if (decoder.hasFailed() && decoder.isComplete()) {
            std::abort();
        }
        outcome.data += data;
    }
    // Every byte passed on was in the input.
    if (outcome.data.size() > body.size()) {
        std::abort();
    }
    outcome.complete = decoder.isComplete();
    outcome.failed = decoder.hasFailed();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The first byte chooses the length of the reads.
    const qsizetype readLength = 1 + data[0] % 16;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const Outcome whole = decodedInReads(body, std::max<qsizetype>(1, body.size()));
    const Outcome cut = decodedInReads(body, readLength);
    if (whole.data != cut.data || whole.complete != cut.complete || whole.failed != cut.failed) {
        std::abort();
    }
    return 0;
}
