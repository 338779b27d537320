#include "FakeBackend.h"

#include "app/AppServices.h"
#include "capture/ScreenshotManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"
#include "paste/EnrichedPasteManager.h"
#include "platform/WindowSystem.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupControllerServices.h"
#include "shell/ShellServices.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QList<QWidget*> topLevelWidgets()
{
    return QApplication::topLevelWidgets();
}

} // namespace

class AppServicesDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are read once per process: every address the services reach is the stand-in's.
        qputenv("QUORBELLE_BACKEND_URL", backend.apiURL().toString().toUtf8());
        qputenv("QUORBELLE_ANALYTICS_URL", backend.rootURL().toString().toUtf8());
        qputenv("QUORBELLE_UPDATE_FEED_URL", backend.rootURL().toString().toUtf8() + "/appcast.xml");
    }

    FakeBackend backend;
};

// Every service the launch and the features make, windows included, is gone with the root, while
// the application object still exists. As in the application, the event loop does not run again
// once the root is gone: the backend calls still under way are never resumed. The root's own
// logger, settings and ports stand in for the test program's while it lives, and those are back
// after.
TEST_F(AppServicesDesktopTest, DestroysEveryServiceItMadeWhileTheApplicationRuns)
{
    const qsizetype before = topLevelWidgets().size();
    Logger* const programLogger = &Logger::shared();
    UserDefaults* const programDefaults = &UserDefaults::shared();
    WindowSystem* const programWindows = &WindowSystem::shared();
    {
        AppServices services;
        EXPECT_NE(&Logger::shared(), programLogger);
        EXPECT_NE(&UserDefaults::shared(), programDefaults);
        EXPECT_NE(&WindowSystem::shared(), programWindows);
        services.installAppWindow([] {}, [] { return true; });
        ShellServices shell = services.shell();
        shell.resources();
        shell.analytics();
        shell.configuration();
        shell.health();
        shell.auth();
        shell.sessions();
        shell.shortcutsWindow();
        shell.usageTracker();
        shell.featureNotifications();
        shell.alerts();
        shell.makeHintPopupController();
        shell.startUpdater();
        shell.setShownInTaskbar(false);
        HintPopupControllerServices popup = services.hintPopupController();
        popup.showCursorOverlay();
        popup.hideCursorOverlay();
        popup.closeLargePreview();
        ScreenshotManager::shared();
        EnrichedPasteManager::shared();
        HintPopupController::shared();

        QCoreApplication::processEvents();
        EXPECT_GT(topLevelWidgets().size(), before);
    }
    EXPECT_EQ(topLevelWidgets().size(), before);
    EXPECT_EQ(&Logger::shared(), programLogger);
    EXPECT_EQ(&UserDefaults::shared(), programDefaults);
    EXPECT_EQ(&WindowSystem::shared(), programWindows);
}
