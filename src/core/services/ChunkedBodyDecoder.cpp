#include "ChunkedBodyDecoder.h"

#include <algorithm>
#include <utility>

namespace {

// More significant digits could overflow the count of bytes still to come.
constexpr qsizetype maximumSizeDigits = 15;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The size of a chunk-size line ("1a", "1a;name=value", "1a ; name"); -1 when it is not one.
qint64 chunkSize(QByteArrayView line)
{
    qint64 size = 0;
    qsizetype at = 0;
    qsizetype significantDigits = 0;
    for (; at < line.size() && hexValue(line[at]) >= 0; ++at) {
        const int digit = hexValue(line[at]);
        if ((size > 0 || digit > 0) && ++significantDigits > maximumSizeDigits) {
            return -1;
        }
        size = size * 16 + digit;
    }
    if (at == 0) {
        return -1;
    }
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    return at == line.size() || line[at] == ';' ? size : -1;
}

} // namespace

void ChunkedBodyDecoder::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        switch (m_state) {
        case State::sizeLine:
            readSizeLine(bytes);
            break;
        case State::data:
            readData(bytes);
            break;
        case State::dataEnd:
            readDataEnd(bytes);
            break;
        case State::trailer:
            readTrailer(bytes);
            break;
        case State::complete:
        case State::failed:
            return;
        }
    }
}

QByteArray ChunkedBodyDecoder::takeData()
{
    return std::exchange(m_ready, QByteArray());
}

void ChunkedBodyDecoder::readSizeLine(QByteArrayView& bytes)
{
    if (!takeLine(bytes, maximumLineLength)) {
        return;
    }
    startChunk(std::exchange(m_line, QByteArray()));
}

void ChunkedBodyDecoder::startChunk(const QByteArray& sizeLine)
{
    const qint64 size = chunkSize(sizeLine);
    if (size < 0 || size > maximumChunkSize) {
        m_state = State::failed;
    } else if (size == 0) {
        m_state = State::trailer;
    } else {
        m_remaining = size;
        m_state = State::data;
    }
}

void ChunkedBodyDecoder::readData(QByteArrayView& bytes)
{
    const qsizetype length = qsizetype(std::min<qint64>(m_remaining, bytes.size()));
    // A chunk that arrives in one read goes out without a copy of its own.
    if (m_chunk.isEmpty() && m_ready.isEmpty() && length == m_remaining) {
        m_ready = bytes.first(length).toByteArray();
    } else {
        m_chunk.append(bytes.first(length));
    }
    bytes = bytes.sliced(length);
    m_remaining -= length;
    if (m_remaining > 0) {
        return;
    }
    m_ready.append(std::exchange(m_chunk, QByteArray()));
    m_state = State::dataEnd;
}

void ChunkedBodyDecoder::readDataEnd(QByteArrayView& bytes)
{
    // Anything between a chunk's data and its CR LF means the announced size was wrong.
    if (takeLine(bytes, 0)) {
        m_state = State::sizeLine;
    }
}

void ChunkedBodyDecoder::readTrailer(QByteArrayView& bytes)
{
    const qsizetype available = bytes.size();
    const bool lineEnded = takeLine(bytes, maximumLineLength);
    m_trailerLength += available - bytes.size();
    if (m_trailerLength > maximumTrailerLength) {
        m_state = State::failed;
        return;
    }
    if (!lineEnded) {
        return;
    }
    if (m_line.isEmpty()) {
        m_state = State::complete;
    }
    m_line.clear();
}

bool ChunkedBodyDecoder::takeLine(QByteArrayView& bytes, qsizetype limit)
{
    const qsizetype lf = bytes.indexOf('\n');
    const qsizetype length = lf < 0 ? bytes.size() : lf;
    m_line.append(bytes.first(length));
    bytes = bytes.sliced(lf < 0 ? length : lf + 1);
    if (lf >= 0 && m_line.endsWith('\r')) {
        m_line.chop(1);
    }
    // One more byte than the limit: the CR of a line at the limit may still be in it.
    if (m_line.size() > limit + 1 || (lf >= 0 && m_line.size() > limit)) {
        m_state = State::failed;
        return false;
    }
    return lf >= 0;
}
