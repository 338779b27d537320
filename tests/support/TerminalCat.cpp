#include "TerminalCat.h"

#include "X11TestKeys.h"

#include <QFile>
#include <QTest>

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
