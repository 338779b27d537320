#include "XtermCat.h"

#include <QFile>
#include <QTest>

namespace {

QString programOf(XtermCat::Terminal terminal)
{
    return terminal == XtermCat::Terminal::xterm ? QStringLiteral("xterm") : QStringLiteral("xfce4-terminal");
}

// UTF-8 in and out whatever the test's locale, and no prompt: the file holds only what came.
QStringList argumentsOf(XtermCat::Terminal terminal, const QString& path)
{
    const QStringList cat{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exec cat > \"$0\""), path};
    if (terminal == XtermCat::Terminal::xterm) {
        return QStringList{QStringLiteral("-u8"), QStringLiteral("-e")} + cat;
    }
    // A window of its own, not one more tab of a terminal another test left running.
    return QStringList{QStringLiteral("--disable-server"), QStringLiteral("-x")} + cat;
}

} // namespace

XtermCat::XtermCat(Terminal terminal)
    : m_path(m_folder.filePath(QStringLiteral("typed.txt")))
    , m_xterm(programOf(terminal), argumentsOf(terminal, m_path))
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
