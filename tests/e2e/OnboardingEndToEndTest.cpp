/*
 * Walks the running application through its onboarding by keyboard and judges each stage from
 * outside the process. The libraries mapped into the process and changing pixels stand for a
 * playing clip; the arguments xdg-open received, the requests the backend got and the settings
 * file stand for the later stages. The stages form one chain: each button is reachable only after
 * the steps before it, so a new step has to go in where its page is showing. Nearly every check
 * polls with a time limit, as the application works in its own process.
 */
#include "AppKeyboardUser.h"
#include "AppTestBed.h"
#include "UnixMode.h"

#include "core/UserDefaults.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The main window's place on the screen; empty while it is not shown.
QRect mainWindowArea()
{
    QProcess search;
    // With --shell the geometry comes as lines such as X=100 and WIDTH=800, which the loop below
    // splits at the equals sign. When no visible window matches, no such line comes, each lookup
    // falls back to 0 and the rectangle is empty.
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Quorbelle$"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
    search.waitForFinished();
    QHash<QString, int> values;
    for (const QString& line : QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2) {
            values.insert(pair.at(0), pair.at(1).toInt());
        }
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QImage screenImage(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

} // namespace

class OnboardingEndToEndTest : public AppTestBed {
protected:
    // Libraries the tutorial's clips need, found mapped in the application.
    bool mapsVideoLibraries()
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
        if (!maps.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray mapped = maps.readAll();
        // Either name is enough, and matching part of a path lets any version suffix through.
        return mapped.contains("libQt6Multimedia") || mapped.contains("libgstreamer");
    }

    // Presses the button `title` as a keyboard user does: Tab until it has the focus, then space.
    void pressButton(const QString& title)
    {
        // A failed assertion returns from this helper only: the failure is recorded, but the
        // calling test goes on to its next statement.
        ASSERT_TRUE(user.tabTo(title, 40)) << "no focusable " << title.toStdString();
        AppKeyboardUser::pressKeys({QStringLiteral("space")});
    }

    AppKeyboardUser user{app};
};

TEST_F(OnboardingEndToEndTest, TheTutorialPlaysItsClipsHandsOffTheTutorialsAndEndsOnResources)
{
    startSignedUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("About")); }, 15000));
    // This has to run before the tutorial opens: it proves that the mapping awaited next is
    // brought about by the tutorial.
    EXPECT_FALSE(mapsVideoLibraries()) << "Qt Multimedia loaded before a clip shows";

    pressButton(QStringLiteral("Show Tutorial"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapsVideoLibraries(); }, 10000)) << "the tutorial shows no clip";

    // The clip plays: the window's picture keeps changing (after the page's fade-in).
    QTest::qWait(1500);
    QRect window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = mainWindowArea();
            return !window.isEmpty();
        },
        5000));
    const QImage before = screenImage(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenImage(window) != before; }, 3000)) << "the clip stands still";

    // On to the spell checklist.
    for (int step = 0; step < 3; ++step) {
        // Successive pages title their button alike, so the title cannot tell whether the page has
        // changed; the pause gives it time before the next search.
        pressButton(QStringLiteral("Next →"));
        QTest::qWait(300);
    }
    pressButton(QStringLiteral("Check out full tutorials"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.xdgOpen().arguments().isEmpty(); }, 10000));
    EXPECT_TRUE(app.xdgOpen().arguments().first().endsWith(QStringLiteral("/tutorials_redirect.html")))
        << app.xdgOpen().arguments().first().toStdString();
    // Index 0 is the same first opening whose argument was checked above.
    QFile page(app.xdgOpen().copyOf(0));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Mode 0600 lets the owner alone read and write the page, which holds the device id.
    EXPECT_EQ(unixMode(page.fileName()), 0600);
    EXPECT_TRUE(page.readAll().contains(AppLauncher::deviceId.toUtf8()));

    pressButton(QStringLiteral("Next →"));
    QTest::qWait(300);
    pressButton(QStringLiteral("See Resources"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const FakeBackend::Request& request : requestsUnder("/capture")) {
                if (request.body.contains("onboarding_completed")) {
                    return true;
                }
            }
            return false;
        },
        10000))
        << "no onboarding_completed event";
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/Quorbelle/Quorbelle.conf");
    // The application saves its defaults a moment after it changes them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return UserDefaults(settings).boolValue(QStringLiteral("hasCompletedOnboarding"), false); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Resources")); }, 10000))
        << "the window does not show Resources";
}
