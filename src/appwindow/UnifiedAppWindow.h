#pragma once

#include "AppTab.h"
#include "AppTabState.h"
#include "AppWindowServices.h"
#include "AuthFlowModel.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class AuthManager;
class PermissionsManager;
class UnifiedAppView;
class UserDefaults;
class WindowSystem;

// How long the main window's stages take.
struct AppWindowTiming {
    // How long a shown window stays above the others, so it comes up in front.
    std::chrono::milliseconds floatingAfterShow{500};
    AuthFlowTiming authFlow;
};

// The application's one ordinary window: the sign-in flow until sign-up is complete, then the
// About, Onboarding, Permissions and Resources tabs. Closing it only hides it. It is the one
// component that runs the permission monitor: from each show until it is closed or minimized.
class UnifiedAppWindow : public QWidget {
    Q_OBJECT
public:
    using Timing = AppWindowTiming;
    using Factory = std::function<std::unique_ptr<UnifiedAppWindow>()>;

    // The window, made (hidden) on first use. Main thread only.
    static UnifiedAppWindow& shared();
    // How shared() makes the window (the application's composition root sets it); replacing it
    // drops a window made by the previous one.
    static void setFactory(Factory factory);

    // Bring the window to the front on `tab`. Any thread: the work, the window's creation
    // included, runs on the main thread in the order of the calls.
    static void show(AppTab tab);
    // Forget the stored sign-up and bring the window to the front on the sign-in flow; the tab
    // is kept. Any thread, as show().
    static void showAuth();
    using QWidget::show;

    UnifiedAppWindow(AuthManager& authManager, PermissionsManager& permissions, UserDefaults& userDefaults,
                     WindowSystem& windowSystem, Logger& logger, const AppWindowServices& services, Timing timing = {});
    ~UnifiedAppWindow() override;

    AppTabState& tabState() { return m_tabState; }
    UnifiedAppView& view() const { return *m_view; }

    // Records the end of the tutorial; it takes effect at the next start.
    void completeOnboarding();
    // Whether the window has a taskbar entry (the application's "dock icon"); kept for its later
    // shows too.
    void setShownInTaskbar(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void setupContent(const AppWindowServices& services);
    // Sizes and centres the window to fit the free area of its screen, frame included.
    void fitToScreen();
    // Once the window manager has framed the window: fits it again when the frame takes it past
    // the screen's edges.
    void fitWithFrame();
    void bringToFront();
    quint64 nativeId() const;

    AppTabState m_tabState;
    AuthManager& m_authManager;
    PermissionsManager& m_permissions;
    UserDefaults& m_userDefaults;
    WindowSystem& m_windowSystem;
    Logger& m_logger;
    Timing m_timing;
    UnifiedAppView* m_view = nullptr;
    bool m_shownBefore = false;
    // Whether it was fitted with its frame, which is known only once the window manager framed it.
    bool m_fittedWithFrame = false;
    bool m_shownInTaskbar = true;
};
