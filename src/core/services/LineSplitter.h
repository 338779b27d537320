#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <deque>

// Cuts a byte stream into lines as they complete. A line ends at LF, CR or CR LF, also when the
// CR and the LF arrive in two different reads; it is handed out without its terminator and with
// its bytes unchanged, so a character split across reads is whole again in its line.
//
// A line longer than the limit is not kept: its bytes are only counted, and once its terminator
// (or the end of the stream) arrives it comes out as a dropped line carrying its length. So a body
// that never ends a line cannot make the splitter hold more than the limit.
class LineSplitter {
public:
    struct Line {
        QByteArray bytes;
        // Non-zero for a line longer than the limit: its length in bytes; `bytes` is then empty.
        qint64 droppedLength = 0;
    };

    static constexpr qsizetype defaultMaximumLength = 16 * 1024 * 1024;

    explicit LineSplitter(qsizetype maximumLength = defaultMaximumLength);

    qsizetype maximumLength() const { return m_maximumLength; }

    // Takes the bytes of one read; the lines they complete become available.
    void append(QByteArrayView bytes);
    // The end of the stream: a last line without a terminator is complete too.
    void finish();

    bool hasLine() const { return !m_lines.empty(); }
    // The oldest complete line. Only when hasLine().
    Line takeLine();

private:
    void extend(QByteArrayView piece);
    void completeLine();

    qsizetype m_maximumLength;
    QByteArray m_partial;
    // Non-zero while the current line is being dropped: its length so far.
    qint64 m_droppedLength = 0;
    // The last read ended in CR: an LF at the start of the next one belongs to that terminator.
    bool m_afterCR = false;
    std::deque<Line> m_lines;
};
