#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Decodes an HTTP/1.1 body sent with "Transfer-Encoding: chunked" while it arrives, in reads cut
// anywhere. A chunk's data comes out only once all the bytes its head announced are there: a line
// the sender had begun in a chunk that a broken connection cut off is never passed on as if the
// answer had held it. The last chunk (size 0) and its trailer complete the body; what follows them
// is not the body's and is passed over.
//
// Framing that is not chunked framing (a size that is not hexadecimal or overflows, a chunk not
// followed by CR LF, a size line or trailer beyond its limit) fails the body: nothing more comes out.
// So does a chunk larger than the limit, which would otherwise be held whole in memory.
class ChunkedBodyDecoder {
public:
    // Longest size line (with its extensions) and longest trailer that are read; real ones are tiny.
    static constexpr qsizetype maximumLineLength = 4096;
    static constexpr qsizetype maximumTrailerLength = 64 * 1024;
    // Far above the longest line the stream reader keeps (LineSplitter), and above any chunk that
    // a streaming server writes.
    static constexpr qint64 maximumChunkSize = 256 * 1024 * 1024;

    // Takes the bytes of one read.
    void append(QByteArrayView bytes);

    // The data of the chunks completed since the last call.
    QByteArray takeData();
    bool hasData() const { return !m_ready.isEmpty(); }

    // The last chunk and its trailer have arrived.
    bool isComplete() const { return m_state == State::complete; }
    bool hasFailed() const { return m_state == State::failed; }

private:
    enum class State {
        sizeLine,
        data,
        dataEnd,
        trailer,
        complete,
        failed,
    };

    // Each consumes from the front of `bytes` what its state takes.
    void readSizeLine(QByteArrayView& bytes);
    void readData(QByteArrayView& bytes);
    void readDataEnd(QByteArrayView& bytes);
    void readTrailer(QByteArrayView& bytes);
    // Collects one line into m_line; true once its LF has come (m_line then holds it without CR LF).
    bool takeLine(QByteArrayView& bytes, qsizetype limit);
    void startChunk(const QByteArray& sizeLine);

    State m_state = State::sizeLine;
    QByteArray m_line;
    qint64 m_remaining = 0;
    qsizetype m_trailerLength = 0;
    // The data of the chunk under way.
    QByteArray m_chunk;
    QByteArray m_ready;
};
