#pragma once

#include "BackendTestBed.h"
#include "appwindow/PageServices.h"

#include "appwindow/AuthContentView.h"
#include "appwindow/UnifiedAppView.h"
#include "appwindow/UnifiedAppWindow.h"
#include "capture/PermissionsManager.h"
#include "core/AuthManager.h"
#include "core/services/APIHealthManager.h"
#include "platform/WindowSystem.h"

#include <QImage>
#include <gtest/gtest.h>

// The main window made as the application makes it, on a real sign-in service talking to the
// FakeBackend, with fake permissions and pages' services, on the test display's window system.
class MainWindowBed : public ::testing::Test {
protected:
    static inline const QByteArray checkRoute = "/api/v1/auth/check-device";
    static inline const QByteArray registerRoute = "/api/v1/auth/register";
    static inline const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + BackendTestBed::deviceId.toUtf8();

    void SetUp() override;
    void TearDown() override;

    UnifiedAppWindow& window() { return UnifiedAppWindow::shared(); }
    UnifiedAppView& view() { return window().view(); }
    // Waits until the window is on screen (shown and mapped by the window manager).
    void waitUntilShown();
    void storeSignUp();

    // Grabs the window from the X screen into screenshots/<name>.png beside the test program and
    // checks that it is not blank: over 2 % of its pixels differ from the page's background.
    void checkScreenshot(const QString& name);

    static QImage screenImage(const QRect& area);

    PageServices fakes;
    BackendTestBed bed;
    APIHealthManager health{bed.log.logger(), fakes.notifications, []() -> QCoro::Task<> { co_return; },
                            std::chrono::hours(1)};
    std::unique_ptr<APIClient> client = bed.clientWith(health, std::chrono::seconds(2));
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<PermissionsManager> permissions;
    UnifiedAppWindow::Timing timing;
    // Changes the services the window's pages get, before the window is made.
    std::function<void(AppWindowServices&)> adjustServices;
};
