/*
 * Starts an editor on a new, empty file and reads what it received from what it saves. start() has
 * to come first, then the keys or pastes, then savedOnceItHolds().
 */
#include "MousepadTarget.h"

#include "X11TestKeys.h"

#include <QFile>
#include <QTest>

MousepadTarget::MousepadTarget(Editor editor)
    : m_editor(editor == Editor::mousepad ? QStringLiteral("mousepad") : QStringLiteral("gnome-text-editor"),
               {editor == Editor::mousepad ? QStringLiteral("--disable-server") : QStringLiteral("--ignore-session"),
                filePath()})
{
}

bool MousepadTarget::start()
{
    // GNOME Text Editor opens only a file that exists.
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.close();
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
            // Saves anew in each round, since text may still arrive after an earlier save. A save
            // gets up to 2 s to show in the file, and rounds repeat for about 20 s; after that the
            // last text read is returned.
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
