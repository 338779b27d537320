#include "UnifiedAppWindow.h"

#include "UnifiedAppView.h"

#include "capture/PermissionsManager.h"
#include "core/AuthManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"
#include "platform/WindowSystem.h"
#include "ui/DialogKeys.h"
#include "ui/FocusRing.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");

UnifiedAppWindow::Factory& factory()
{
    static UnifiedAppWindow::Factory make;
    return make;
}

// Dropped with its factory, which the application's composition root clears before the services
// the window works with.
UnifiedAppWindow*& instance()
{
    static UnifiedAppWindow* window = nullptr;
    return window;
}

// Runs `work` on the window, on the main thread, after the calls queued before it.
void onMainThread(std::function<void(UnifiedAppWindow&)> work)
{
    QMetaObject::invokeMethod(
        qApp, [work = std::move(work)] { work(UnifiedAppWindow::shared()); }, Qt::QueuedConnection);
}

} // namespace

UnifiedAppWindow& UnifiedAppWindow::shared()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (!instance()) {
        instance() = factory()().release();
    }
    return *instance();
}

void UnifiedAppWindow::setFactory(Factory make)
{
    delete std::exchange(instance(), nullptr);
    factory() = std::move(make);
}

void UnifiedAppWindow::show(AppTab tab)
{
    QLOG(Logger::shared(), LogLevel::debug, "show(selectedTab:)",
         QStringLiteral("UnifiedAppWindow show with tab: ") + AppTabs::caseName(tab));
    onMainThread([tab](UnifiedAppWindow& window) {
        window.m_tabState.setSelectedTab(tab);
        window.bringToFront();
    });
}

void UnifiedAppWindow::showAuth()
{
    QLOG(Logger::shared(), LogLevel::debug, "showAuth()", QStringLiteral("UnifiedAppWindow showAuth"));
    onMainThread([](UnifiedAppWindow& window) {
        window.m_authManager.resetAuthentication();
        window.bringToFront();
    });
}

UnifiedAppWindow::UnifiedAppWindow(AuthManager& authManager, PermissionsManager& permissions,
                                   UserDefaults& userDefaults, WindowSystem& windowSystem, Logger& logger,
                                   const AppWindowServices& services, Timing timing)
    : m_authManager(authManager)
    , m_permissions(permissions)
    , m_userDefaults(userDefaults)
    , m_windowSystem(windowSystem)
    , m_logger(logger)
    , m_timing(timing)
{
    setWindowTitle(QStringLiteral("Quorbelle"));
    setupContent(services);
    fitToScreen();
}

UnifiedAppWindow::~UnifiedAppWindow() = default;

void UnifiedAppWindow::fitToScreen()
{
    constexpr QSize designed(900, 650);
    constexpr QSize smallest(800, 550);
    const QScreen* display = screen();
    if (display == nullptr) {
        resize(designed);
        setMinimumSize(smallest);
        return;
    }
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QRect fitted = ScreenFit::centred(designed, frame, display->availableGeometry());
    setMinimumSize(smallest.boundedTo(fitted.size()));
    setGeometry(fitted);
}

void UnifiedAppWindow::setupContent(const AppWindowServices& services)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new UnifiedAppView(
        m_tabState, m_authManager,
        [window = QPointer<UnifiedAppWindow>(this)] {
            if (window) {
                window->completeOnboarding();
            }
        },
        PermissionsManager::allPermissionsGranted(services.probe), services, m_timing.authFlow);
    layout->addWidget(m_view);
    // The pages' buttons draw no focus of their own, and outside a dialog Return presses nothing.
    new FocusRing(this);
    new DialogKeys(this);
}

quint64 UnifiedAppWindow::nativeId() const
{
    // The window's own id: QWidget::winId() can still name a native window made before it.
    return windowHandle() ? windowHandle()->winId() : winId();
}

void UnifiedAppWindow::bringToFront()
{
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    QWidget::show();
    if (!m_shownBefore) {
        // Made above the other windows, so its first show comes up in front; dropped back
        // shortly after. Set once shown: a widget whose native window's flags differ from its
        // own makes a new native window when shown.
        m_shownBefore = true;
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    raise();
    activateWindow();
    windowHandle()->requestActivate();
    m_windowSystem.setShownOnAllDesktops(nativeId());
    // The window manager forgets a hidden window's states.
    if (!m_shownInTaskbar) {
        m_windowSystem.setShownInTaskbar(nativeId(), false);
    }
    m_permissions.startMonitoring();
    QTimer::singleShot(m_timing.floatingAfterShow, this,
                       [this] { windowHandle()->setFlag(Qt::WindowStaysOnTopHint, false); });
}

void UnifiedAppWindow::completeOnboarding()
{
    QLOG(m_logger, LogLevel::debug, "completeOnboarding()",
         QStringLiteral("Completing onboarding from unified window"));
    m_userDefaults.setBool(hasCompletedOnboardingKey, true);
}

void UnifiedAppWindow::setShownInTaskbar(bool shown)
{
    m_shownInTaskbar = shown;
    // A window not shown yet gets it at its first show: its native window is made only then.
    if (m_shownBefore) {
        m_windowSystem.setShownInTaskbar(nativeId(), shown);
    }
}

void UnifiedAppWindow::closeEvent(QCloseEvent* event)
{
    QLOG(m_logger, LogLevel::debug, "windowWillClose(_:)",
         QStringLiteral("UnifiedAppWindow will close - stopping permissions monitoring"));
    m_permissions.stopMonitoring();
    event->accept();
    // The window is kept for its next showing, but not its pixels (an image as large as the
    // window, shared with the X server) nor its page, which an idle application would otherwise
    // hold for good. The next showing draws the whole window afresh anyway.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            return;
        }
        m_view->releasePage();
        if (backingStore()) {
            backingStore()->resize(QSize(1, 1));
        }
    });
}

void UnifiedAppWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window placed where it asked to be gets no move once framed; it is activated then.
    if (event->type() == QEvent::ActivationChange) {
        fitWithFrame();
    }
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized) {
        QLOG(m_logger, LogLevel::debug, "windowDidMiniaturize(_:)",
             QStringLiteral("UnifiedAppWindow minimized - stopping permissions monitoring"));
        m_permissions.stopMonitoring();
    } else if (!isMinimized() && wasMinimized) {
        QLOG(m_logger, LogLevel::debug, "windowDidDeminiaturize(_:)",
             QStringLiteral("UnifiedAppWindow deminiaturized - starting permissions monitoring"));
        m_permissions.startMonitoring();
    }
}

void UnifiedAppWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    fitWithFrame();
}

void UnifiedAppWindow::fitWithFrame()
{
    if (m_fittedWithFrame || !isVisible() || frameGeometry() == geometry()) {
        return;
    }
    m_fittedWithFrame = true;
    // Fitted again only when the frame takes it past the screen's edges, so it does not jump.
    if (screen() != nullptr && !screen()->availableGeometry().contains(frameGeometry())) {
        fitToScreen();
    }
}
