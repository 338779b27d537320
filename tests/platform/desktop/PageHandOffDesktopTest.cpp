/*
 * Hands a page to a recording xdg-open reached through PATH, then checks the URL it was given, the
 * text and mode of the copy it kept, and that the original file disappears.
 */
#include "platform/PageHandOff.h"

#include "CapturedLog.h"
#include "RecordingXdgOpen.h"
#include "TestEnvironment.h"
#include "UnixMode.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

// The desktop's own opener gets the private page, which is gone soon after.
TEST(PageHandOffDesktopTest, TheDefaultBrowserGetsThePrivatePage)
{
    RecordingXdgOpen xdgOpen(TestEnvironment::home() + QStringLiteral("/xdg-open"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", xdgOpen.path().toUtf8());
    CapturedLog log;
    const QString folder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    PageHandOff handOff(
        Workspace::shared(), log.logger(), [] { return QStringLiteral("DEVICE-1"); }, folder);

    handOff.openPageWithPostForm(QStringLiteral("https://app.example.com/tutorials"),
                                 QStringLiteral("tutorials_redirect.html"), QStringLiteral("tutorials"));

    const QString page = folder + QStringLiteral("/tutorials_redirect.html");
    // A timeout here is only an EXPECT, so the test still goes on to put PATH back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !xdgOpen.arguments().isEmpty(); }, 5000));
    // Restored before the first ASSERT, whose early return would leave the changed PATH to later
    // tests in this process.
    qputenv("PATH", path);
    EXPECT_EQ(xdgOpen.arguments(), QStringList{QUrl::fromLocalFile(page).toString()});
    // The recorder's copy is read because the page itself may already be deleted.
    QFile copy(xdgOpen.copyOf(0));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(),
              PageHandOff::pageText(QStringLiteral("https://app.example.com/tutorials"), QStringLiteral("DEVICE-1")));
    EXPECT_EQ(unixMode(copy.fileName()), 0600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(page); }, 5000));
}
