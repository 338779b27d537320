#include "TerminalCat.h"

#include "X11TestKeys.h"
#include "X11TestPointer.h"

#include <QFile>
#include <QTest>

namespace {

// The size the terminals of the tests open at.
constexpr int kColumns = 80;
constexpr int kLines = 24;

} // namespace

TerminalCat::TerminalCat(const QString& program, const QStringList& options, bool takesPasteKey)
    : m_path(m_folder.filePath(QStringLiteral("typed.txt")))
    // No prompt: the file holds only what came.
    , m_terminal(program, options + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                QStringLiteral("exec cat > \"$0\""), m_path})
    , m_takesPasteKey(takesPasteKey)
{
}

bool TerminalCat::start()
{
    if (!m_folder.isValid() || !m_terminal.start()) {
        return false;
    }
    // The window comes up before the program in it reads.
    X11TestKeys keys;
    const bool arrived = QTest::qWaitFor(
        [&] {
            keys.tap({QStringLiteral("x")});
            keys.tap({QStringLiteral("Return")});
            return QTest::qWaitFor([&] { return written().endsWith("x\n"); }, 1000);
        },
        30000);
    m_probed = written().size();
    return arrived;
}

QString TerminalCat::textOnceItHolds(const QString& expected, X11TestKeys& keys)
{
    keys.tap({QStringLiteral("Return")});
    QString text;
    QTest::qWaitFor(
        [&] {
            text = QString::fromUtf8(written()).trimmed();
            return text == expected;
        },
        10000);
    return text;
}

QByteArray TerminalCat::written() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().mid(m_probed) : QByteArray();
}

bool TerminalCat::waitForWritten(const QByteArray& expected)
{
    QTest::qWaitFor([&] { return written() == expected; }, 10000);
    return written() == expected;
}

void TerminalCat::typeHighlighted(const QString& word, X11TestKeys& keys)
{
    for (int line = 0; line < kLines; ++line) {
        keys.tap({QStringLiteral("Return")});
    }
    for (const QChar letter : word) {
        keys.tap({QString(letter)});
    }
    // The terminal shows the word once `cat`'s line discipline has echoed it.
    QTest::qWait(300);
    if (const std::optional<QPoint> onWord = onLastLine(5)) {
        X11TestPointer pointer;
        pointer.click(*onWord);
        pointer.click(*onWord);
    }
}

void TerminalCat::dropHighlight(X11TestKeys&)
{
    // A click soon after the double-click would be its third, which highlights the whole line.
    QTest::qWait(1000);
    if (const std::optional<QPoint> besideWord = onLastLine(kColumns / 2)) {
        X11TestPointer().click(*besideWord);
    }
}

// The window's height over the number of lines is at least a line's: half of it above the bottom
// edge (and the few pixels of border) lies on the last line.
std::optional<QPoint> TerminalCat::onLastLine(int column) const
{
    const std::optional<QRect> window = m_terminal.windowBounds();
    if (!window) {
        return std::nullopt;
    }
    return QPoint(window->left() + window->width() * column / kColumns,
                  window->bottom() - 2 - window->height() / (2 * kLines));
}
