/*
 * Collects bytes in a partial line and moves it to a queue at each terminator. Append cuts the
 * input, extend stores or counts each piece, and completeLine queues the result and resets both
 * the partial line and the dropped count.
 */
#include "LineSplitter.h"

#include <utility>

namespace {

bool isTerminator(char byte)
{
    return byte == '\n' || byte == '\r';
}

} // namespace

LineSplitter::LineSplitter(qsizetype maximumLength)
    : m_maximumLength(maximumLength)
{
}

void LineSplitter::append(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    qsizetype start = 0;
    // The flag is cleared whatever the byte is. After "a\r", a read of "\nb" starts at b, so no
    // empty line appears between them.
    if (std::exchange(m_afterCR, false) && bytes.front() == '\n') {
        start = 1;
    }
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (!isTerminator(bytes[i])) {
            continue;
        }
        extend(bytes.sliced(start, i - start));
        completeLine();
        if (bytes[i] == '\r') {
            if (i + 1 == bytes.size()) {
                m_afterCR = true;
            } else if (bytes[i + 1] == '\n') {
                ++i;
            }
        }
        start = i + 1;
    }
    extend(bytes.sliced(start));
}

void LineSplitter::finish()
{
    m_afterCR = false;
    if (!m_partial.isEmpty() || m_droppedLength > 0) {
        completeLine();
    }
}

LineSplitter::Line LineSplitter::takeLine()
{
    Line line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

void LineSplitter::extend(QByteArrayView piece)
{
    if (piece.isEmpty()) {
        return;
    }
    if (m_droppedLength > 0) {
        m_droppedLength += piece.size();
    } else if (m_partial.size() + piece.size() > m_maximumLength) {
        // With a limit of 10, 8 bytes held and 5 arriving, the count becomes 13 and the held bytes
        // are released.
        m_droppedLength = m_partial.size() + piece.size();
        m_partial = QByteArray();
    } else {
        m_partial.append(piece);
    }
}

void LineSplitter::completeLine()
{
    m_lines.push_back(Line{std::exchange(m_partial, QByteArray()), std::exchange(m_droppedLength, 0)});
}
