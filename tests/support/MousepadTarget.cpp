#include "MousepadTarget.h"

#include "X11TestKeys.h"

#include <QFile>
#include <QTest>

MousepadTarget::MousepadTarget()
    : m_editor(QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), filePath()})
{
}

bool MousepadTarget::start()
{
    return m_editor.start();
}

QString MousepadTarget::savedOnceItHolds(const QString& expected, X11TestKeys& keys)
{
    QString saved;
    const auto fileHoldsExpected = [&] {
        QFile file(filePath());
        saved = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        return saved == expected;
    };
    QTest::qWaitFor(
        [&] {
            keys.hold(QStringLiteral("Control_L"));
            keys.hold(QStringLiteral("s"));
            QTest::qWait(50);
            keys.letGo(QStringLiteral("s"));
            keys.letGo(QStringLiteral("Control_L"));
            return QTest::qWaitFor(fileHoldsExpected, 2000);
        },
        20000);
    return saved;
}
