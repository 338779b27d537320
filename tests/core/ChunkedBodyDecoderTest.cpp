/*
 * Feeds ChunkedBodyDecoder bodies in HTTP chunked encoding, cut into reads of chosen lengths.
 * After each append() the tests call takeData() and collect what it hands out, then ask
 * isComplete() and hasFailed() how the body ended. The result must depend on the bytes alone and
 * not on where the reads were cut.
 */
#include "core/services/ChunkedBodyDecoder.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// What comes out when `body` arrives in reads of `readLength` bytes.
QByteArray decodedInReads(const QByteArray& body, qsizetype readLength, ChunkedBodyDecoder& decoder)
{
    // The last read is shorter when the length does not divide the body: ten bytes in reads of
    // three arrive as 3, 3, 3 and 1. Appending goes on after a failure, so data wrongly passed on
    // later would show up.
    QByteArray data;
    for (qsizetype at = 0; at < body.size(); at += readLength) {
        decoder.append(QByteArrayView(body).sliced(at, std::min(readLength, body.size() - at)));
        data += decoder.takeData();
    }
    return data;
}

} // namespace

TEST(ChunkedBodyDecoderTest, AChunkComesOutWholeOnlyOnceItsLastByteHasArrived)
{
    // The second chunk ends in the middle of a line, which shows that data is handed out by chunk
    // and not by line.
    const QList<QByteArray> chunks = {"data: {\"a\":1}\n", "data: {\"b\":2}\ndata: {\"c\"", ":3}\n"};
    QByteArray body;
    QList<qsizetype> chunkEnds;
    for (const QByteArray& chunk : chunks) {
        // The size is written in hexadecimal, so the 14 bytes of the first chunk are announced as
        // "e;n=1".
        body += QByteArray::number(chunk.size(), 16) + ";n=1\r\n" + chunk;
        // Noted before the closing line break is added: a chunk is due with its last data byte and
        // must not wait for the break.
        chunkEnds << body.size();
        body += "\r\n";
    }
    body += "0\r\n\r\n";

    ChunkedBodyDecoder decoder;
    QByteArray data;
    for (qsizetype at = 0; at < body.size(); ++at) {
        decoder.append(body.sliced(at, 1));
        data += decoder.takeData();
        QByteArray expected;
        // After byte number at, at + 1 bytes have arrived. Every chunk ending within them is
        // expected in full, and nothing of the next one.
        for (qsizetype i = 0; i < chunks.size() && chunkEnds[i] <= at + 1; ++i) {
            expected += chunks[i];
        }
        ASSERT_EQ(data, expected) << "after byte " << at;
        // The zero chunk alone does not complete the body. That takes the empty line after it,
        // whose last byte is the last of all.
        ASSERT_EQ(decoder.isComplete(), at + 1 == body.size()) << "after byte " << at;
    }
    EXPECT_FALSE(decoder.hasFailed());
}

TEST(ChunkedBodyDecoderTest, DecodesTheSameWhereverTheReadsAreCut)
{
    // "10" means 16 bytes. The extension, the trailer and the text after the end must neither
    // appear in the data nor count as an error.
    const QByteArray body = "5\r\nhello\r\n1\r\n \r\n10\r\n0123456789abcdef\r\n0;end\r\nTrailer: one\r\n\r\nafter";
    for (qsizetype readLength = 1; readLength <= body.size(); ++readLength) {
        ChunkedBodyDecoder decoder;
        EXPECT_EQ(decodedInReads(body, readLength, decoder), "hello 0123456789abcdef") << readLength;
        EXPECT_TRUE(decoder.isComplete()) << readLength;
        EXPECT_FALSE(decoder.hasFailed()) << readLength;
    }
}

// What servers send is read; broken framing fails the body and passes nothing more on.
TEST(ChunkedBodyDecoderTest, ReadsWhatServersSendAndFailsOnBrokenFraming)
{
    // Open means neither complete nor failed: the decoder is still waiting for bytes.
    enum class End { complete, open, failed };
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray data;
        End end;
    };
    // The data column holds what was handed out before the end, so "okay" with a size of 2 still
    // yields "ok" and fails on the "a" where a line break belongs. The limits are tried from both
    // sides: maximumLineLength - 1 zeros and a "2" just fit the size line, while maximumLineLength
    // zeros and a "1" are one character too many.
    const Case cases[] = {
        {"LF alone ends the framing lines", "2\nok\n0\n\n", "ok", End::complete},
        {"upper-case digits and blanks before an extension", "A \t;x=\"y\"\r\n0123456789\r\n0\r\n\r\n", "0123456789",
         End::complete},
        {"a chunk at the size limit, announced",
         QByteArray::number(ChunkedBodyDecoder::maximumChunkSize, 16) + "\r\nxyz", "", End::open},
        {"a size at the limit of the line",
         QByteArray(ChunkedBodyDecoder::maximumLineLength - 1, '0') + "2\r\nok\r\n0\r\n\r\n", "ok", End::complete},
        {"a size that is not hexadecimal", "2\r\nok\r\nxyz\r\nmore\r\n", "ok", End::failed},
        {"an empty size line", "\r\nok\r\n", "", End::failed},
        {"a negative size", "-2\r\nok\r\n", "", End::failed},
        {"a size too large to count", "1000000000000000\r\n" + QByteArray(64, 'x'), "", End::failed},
        {"a chunk too large to hold",
         QByteArray::number(ChunkedBodyDecoder::maximumChunkSize + 1, 16) + "\r\n" + QByteArray(64, 'x'), "",
         End::failed},
        {"a size that would overflow the count", "fffffffffffffffff\r\n" + QByteArray(64, 'x'), "", End::failed},
        {"a size followed by text that is no extension", "2 x\r\nok\r\n", "", End::failed},
        {"data longer than its size", "2\r\nokay\r\n0\r\n\r\n", "ok", End::failed},
        {"a size line without end", QByteArray(ChunkedBodyDecoder::maximumLineLength, '0') + "1\r\nx\r\n", "",
         End::failed},
        {"a trailer without end", "2\r\nok\r\n0\r\n" + QByteArray(ChunkedBodyDecoder::maximumTrailerLength + 1, 't'),
         "ok", End::failed},
    };
    for (const Case& c : cases) {
        ChunkedBodyDecoder decoder;
        // Reads of three bytes cut through size lines and data alike.
        EXPECT_EQ(decodedInReads(c.body, 3, decoder), c.data) << c.name;
        EXPECT_EQ(decoder.hasFailed(), c.end == End::failed) << c.name;
        EXPECT_EQ(decoder.isComplete(), c.end == End::complete) << c.name;
    }
}
