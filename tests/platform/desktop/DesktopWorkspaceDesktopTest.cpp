#include "RecordingXdgOpen.h"
#include "TestEnvironment.h"
#include "TimeSlice.h"
#include "platform/Workspace.h"
#include "platform/linux/ShortTimeSlices.h"

#include <QTest>
#include <gtest/gtest.h>

// The application's threads run in short time slices; the opener it starts, and the browser that
// one starts, are not the application's and run in the system's default.
TEST(DesktopWorkspaceDesktopTest, TheOpenerRunsInTheSystemsDefaultSliceAndTheCallerKeepsItsOwn)
{
    RecordingXdgOpen xdgOpen(TestEnvironment::home() + QStringLiteral("/xdg-open"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", xdgOpen.path().toUtf8());
    const TimeSlice::ShortHere shortSlices;
    if (!shortSlices.taken()) {
        qputenv("PATH", path);
        GTEST_SKIP() << "this kernel takes no slice requests";
    }

    EXPECT_TRUE(Workspace::shared().openUrl(QUrl(QStringLiteral("https://example.com/page"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !xdgOpen.arguments().isEmpty(); }, 5000));
    qputenv("PATH", path);
    EXPECT_EQ(xdgOpen.arguments(), QStringList{QStringLiteral("https://example.com/page")});
    EXPECT_EQ(xdgOpen.slices(), QList<qint64>{*shortSlices.defaultSlice()});
    EXPECT_EQ(TimeSlice::ofThisThread(), qint64(ShortTimeSlices::kSliceNs));
}
