#include "XtermCat.h"

#include <QFile>
#include <QTest>

XtermCat::XtermCat()
    : m_path(m_folder.filePath(QStringLiteral("typed.txt")))
    // UTF-8 in and out whatever the test's locale, and no prompt: the file holds only what came.
    , m_xterm(QStringLiteral("xterm"), {QStringLiteral("-u8"), QStringLiteral("-e"), QStringLiteral("sh"),
                                        QStringLiteral("-c"), QStringLiteral("exec cat > \"$0\""), m_path})
{
}

QByteArray XtermCat::written() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool XtermCat::waitForWritten(const QByteArray& expected)
{
    QTest::qWaitFor([&] { return written() == expected; }, 10000);
    return written() == expected;
}
