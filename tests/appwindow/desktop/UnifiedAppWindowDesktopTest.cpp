/*
 * Tests how the main window behaves as a window on an X11 desktop, and how its tabs, sidebar and
 * pages keep in step. Calls go through static UnifiedAppWindow functions, in some tests from
 * another thread, and the results are read from the Qt widgets and, where the window manager
 * decides, from the window's X11 properties. Such changes arrive later, so they are polled for and
 * not read straight after the call. A stored sign-up lets the tests begin on a tab and not in the
 * sign-up flow.
 */
#include "MainWindowBed.h"

#include "appwindow/AboutContentView.h"
#include "appwindow/PageScroll.h"
#include "appwindow/PermissionsContentView.h"
#include "appwindow/ResourcesContentView.h"
#include "appwindow/SidebarDelegate.h"
#include "platform/x11/X11Connection.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// The window manager's states of one of our windows.
bool hasState(QWidget& window, const char* state)
{
    // The property is a list of atoms, so the state's name is turned into its atom and searched
    // for. windowHandle() is null until the native window exists, so this is for windows already
    // shown.
    X11Connection& x11 = X11Connection::shared();
    const QList<quint32> states =
        x11.cardinals(xcb_window_t(window.windowHandle()->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
    return states.contains(x11.atom(state));
}

// The test's thread is blocked in wait() while `call` runs, so show() has to return without
// needing it: a call that waited for the main thread would run into the 5 s limit.
void fromWorkerThread(const std::function<void()>& call)
{
    std::unique_ptr<QThread> worker(QThread::create(call));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
}

} // namespace

class UnifiedAppWindowDesktopTest : public MainWindowBed {
protected:
    void SetUp() override
    {
        storeSignUp();
        MainWindowBed::SetUp();
    }
};

TEST_F(UnifiedAppWindowDesktopTest, ShownFromAWorkerThreadComesUpOnTheMainThreadInFrontThenSettles)
{
    QThread* worker = nullptr;
    fromWorkerThread([&] {
        worker = QThread::currentThread();
        UnifiedAppWindow::show(AppTab::permissions);
    });
    waitUntilShown();
    UnifiedAppWindow& shown = window();
    EXPECT_EQ(shown.thread(), qApp->thread());
    // Compared as an address and nothing more: the QThread was deleted when fromWorkerThread()
    // returned.
    EXPECT_NE(shown.thread(), worker);
    EXPECT_EQ(shown.tabState().selectedTab(), AppTab::permissions);
    EXPECT_NE(qobject_cast<PermissionsContentView*>(view().page()), nullptr);
    EXPECT_EQ(shown.size(), QSize(900, 650));
    EXPECT_EQ(shown.minimumSize(), QSize(800, 550));
    const QRect available = shown.screen()->availableGeometry();
    // The distances on both axes are added: off by 15 and 20 makes 35 and passes, 25 and 20 makes
    // 45 and fails.
    EXPECT_LE((shown.geometry().center() - available.center()).manhattanLength(), 40);
    EXPECT_TRUE(permissions->isMonitoring());
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Quorbelle"));

    // The state lasts a short while, and this wait must catch it before it is taken off again, so
    // nothing slow should come between the show and this check.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return hasState(shown, "_NET_WM_STATE_ABOVE"); }, 1s))
        << "comes up above the other windows";
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !hasState(shown, "_NET_WM_STATE_ABOVE"); }, 2s))
        << "then goes back among them";
    checkScreenshot(QStringLiteral("tab-permissions"));
}

TEST_F(UnifiedAppWindowDesktopTest, CallsFromAThreadRunInTheirOrder)
{
    fromWorkerThread([] {
        UnifiedAppWindow::show(AppTab::about);
        UnifiedAppWindow::show(AppTab::resources);
    });
    waitUntilShown();
    // Time for both calls to run on the main thread. The last one decides: in the opposite order
    // About would be selected.
    QTest::qWait(50);
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::resources);
    EXPECT_NE(qobject_cast<ResourcesContentView*>(view().page()), nullptr);
    checkScreenshot(QStringLiteral("tab-resources"));
}

TEST_F(UnifiedAppWindowDesktopTest, ClosingHidesTheSameWindowWhichComesBackWhereItWas)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    UnifiedAppWindow* first = &window();
    checkScreenshot(QStringLiteral("tab-about"));
    first->move(first->pos() + QPoint(30, 20));
    first->resize(950, 700);
    // The window manager applies the size in its own time, and `before` must hold the final
    // geometry, or the comparison after reopening is with a passing state.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return first->size() == QSize(950, 700); }));
    const QRect before = first->geometry();

    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(permissions->isMonitoring());
    // Its pixels are given back while it is closed.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return first->backingStore()->size() == QSize(1, 1); }));

    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    EXPECT_EQ(&window(), first);
    EXPECT_EQ(window().geometry(), before);
    EXPECT_TRUE(permissions->isMonitoring());
    // And drawn whole again.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return first->backingStore()->size() == before.size(); }));
    checkScreenshot(QStringLiteral("tab-about-again"));
}

TEST_F(UnifiedAppWindowDesktopTest, MinimizingStopsTheMonitorAndShowingRestores)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    window().showMinimized();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return window().isMinimized(); }));
    EXPECT_FALSE(permissions->isMonitoring());

    window().showNormal();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !window().isMinimized(); }));
    EXPECT_TRUE(permissions->isMonitoring());

    // Second round: this time show() itself has to undo the minimizing, and the monitor has to
    // start again with it.
    window().showMinimized();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return window().isMinimized(); }));
    UnifiedAppWindow::show(AppTab::resources);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !window().isMinimized() && window().isVisible(); }));
    EXPECT_TRUE(permissions->isMonitoring());
}

TEST_F(UnifiedAppWindowDesktopTest, OnEveryDesktopAndOutOfTheTaskbarWhenTheAppAsks)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    X11Connection& x11 = X11Connection::shared();
    // 0xFFFFFFFF is the value the window manager specification reserves for a window that is on
    // all desktops.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] {
        return x11.cardinal(xcb_window_t(window().windowHandle()->winId()), "_NET_WM_DESKTOP") == 0xFFFFFFFFu;
    }));
    EXPECT_FALSE(hasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"));

    window().setShownInTaskbar(false);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return hasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"); }));
    window().setShownInTaskbar(true);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !hasState(window(), "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

TEST_F(UnifiedAppWindowDesktopTest, ShowAuthForgetsTheSignUpAndCoversTheTab)
{
    UnifiedAppWindow::show(AppTab::resources);
    waitUntilShown();
    ASSERT_EQ(view().authView(), nullptr);
    UnifiedAppWindow::showAuth();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return view().authView() != nullptr; }));
    EXPECT_EQ(view().authView()->model().currentStep(), AuthStep::welcome);
    // The tab stays selected underneath, though page() is null while the flow covers it.
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::resources);
    EXPECT_FALSE(bed.defaults.contains(QStringLiteral("hasCompletedAuth")));
    EXPECT_FALSE(bed.defaults.contains(QStringLiteral("userEmail")));
    EXPECT_EQ(view().page(), nullptr);
}

TEST_F(UnifiedAppWindowDesktopTest, ThePermissionsRowCarriesADotWhileAPermissionIsMissing)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    // Rows are addressed by position; the text check makes a reordered sidebar fail here and not
    // at the dot.
    QListWidgetItem* row = view().sidebar()->item(2);
    EXPECT_EQ(row->text(), QStringLiteral("Permissions"));
    EXPECT_FALSE(row->data(SidebarDelegate::kDotRole).toBool());

    fakes.probe.screenRecording = false;
    permissions->checkPermissions();
    // Read with no wait, so the dot must be updated within checkPermissions().
    EXPECT_TRUE(row->data(SidebarDelegate::kDotRole).toBool());
    EXPECT_FALSE(view().allPermissionsGranted());
    checkScreenshot(QStringLiteral("tab-about-missing-permission"));

    fakes.probe.screenRecording = true;
    permissions->checkPermissions();
    EXPECT_FALSE(row->data(SidebarDelegate::kDotRole).toBool());
}

TEST_F(UnifiedAppWindowDesktopTest, TheSidebarStaysBetweenItsWidthsAndSwitchesPages)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    // The smallest allowed size and a wide one: the sidebar may vary with the window but stays
    // within 150 to 200 pixels.
    for (const QSize size : {QSize(800, 550), QSize(1400, 800)}) {
        window().resize(size);
        QTest::qWait(50);
        EXPECT_GE(view().sidebar()->width(), 150);
        EXPECT_LE(view().sidebar()->width(), 200);
    }
    QWidget* about = view().page();
    ASSERT_NE(qobject_cast<AboutContentView*>(about), nullptr);
    view().sidebar()->setCurrentRow(3);
    EXPECT_EQ(window().tabState().selectedTab(), AppTab::resources);
    EXPECT_NE(qobject_cast<ResourcesContentView*>(view().page()), nullptr);
    window().tabState().setSelectedTab(AppTab::resources);
    EXPECT_EQ(view().sidebar()->currentRow(), 3);
}

TEST_F(UnifiedAppWindowDesktopTest, PagesScrollOnlyWhenTheirContentOverflows)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    for (const AppTab tab : {AppTab::about, AppTab::resources}) {
        SCOPED_TRACE(AppTabs::caseName(tab).toStdString());
        window().tabState().setSelectedTab(tab);
        auto* scroll = view().page()->findChild<PageScroll*>();
        ASSERT_NE(scroll, nullptr);

        // The designed size holds both pages whole.
        window().resize(900, 650);
        // The scroll area settles over a few layout passes.
        QTest::qWait(300);
        const QWidget* content = scroll->widget();
        // The height of the content depends on the width it gets, so it is asked for at the
        // viewport's current width. A height of 560 in a viewport 600 high fits, and no scroll bar
        // may show.
        EXPECT_LE(content->heightForWidth(scroll->viewport()->width()), scroll->viewport()->height());
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        checkScreenshot(QStringLiteral("scroll-") + AppTabs::caseName(tab));

        // A window too low for them scrolls.
        window().setMinimumSize(0, 0);
        // With the minimum height of 550 in force the window would stop there and not reach 300.
        window().resize(900, 300);
        QTest::qWait(300);
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        window().resize(900, 650);
    }
}
