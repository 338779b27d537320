/*
 * Builds the main window for the desktop tests and looks at what it really draws. SetUp makes the
 * managers and registers a factory, and the window comes into being through it when a test first
 * shows it, so a test can still adjust timing and services between the two. TearDown takes the
 * window away again while the fixture's members are alive.
 */
#include "MainWindowBed.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

void MainWindowBed::SetUp()
{
    auth = std::make_unique<AuthManager>(bed.defaults, *client, bed.log.logger(), *bed.analytics, fakes.notifications,
                                         health, QStringLiteral("help@example.com"));
    permissions = std::make_unique<PermissionsManager>(fakes.probe, fakes.notifications, fakes.log.logger());
    timing.authFlow.stepPause = 100ms;
    // Reads adjustServices and timing when it runs, not here. Changes made to them after the
    // window exists do not reach it.
    UnifiedAppWindow::setFactory([this] {
        AppWindowServices services = fakes.services();
        if (adjustServices) {
            adjustServices(services);
        }
        return std::make_unique<UnifiedAppWindow>(*auth, *permissions, bed.defaults, WindowSystem::shared(),
                                                  fakes.log.logger(), services, timing);
    });
}

void MainWindowBed::TearDown()
{
    // Drops the window before the services it uses.
    UnifiedAppWindow::setFactory({});
}

void MainWindowBed::storeSignUp()
{
    bed.defaults.setBool(QStringLiteral("hasCompletedAuth"), true);
    bed.defaults.setString(QStringLiteral("userEmail"), QStringLiteral("old@example.com"));
    bed.defaults.setString(QStringLiteral("userPersonaType"), QStringLiteral("Sales"));
}

void MainWindowBed::waitUntilShown()
{
    // The window is asked for again in each round, and being visible is not enough: a screen grab
    // needs it exposed. A failed assertion here ends only this helper, not the test that called
    // it.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] {
        QWidget& shown = window();
        return shown.isVisible() && shown.windowHandle() && shown.windowHandle()->isExposed();
    }));
}

QImage MainWindowBed::screenImage(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

void MainWindowBed::checkScreenshot(const QString& name)
{
    // Pages fade in over half a second.
    QTest::qWait(600);
    const QImage image = screenImage(window().geometry());
    ASSERT_FALSE(image.isNull());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));

    // The background is the most common colour; the page must draw something over it.
    QHash<QRgb, qsizetype> counts;
    // Counts every pixel by its exact colour. In an image of 100 by 100 with 9,700 pixels of the
    // commonest colour, drawn is 0.03 and passes; with 9,900 it is 0.01 and fails. The null check
    // above keeps the division from meeting zero pixels.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    qsizetype background = 0;
    for (qsizetype count : counts) {
        background = std::max(background, count);
    }
    const double drawn = 1.0 - double(background) / double(image.width() * image.height());
    EXPECT_GT(drawn, 0.02) << name.toStdString() << " looks blank";
}
