#include "fakes/FakeWindowSystem.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "popup/HintPopupWidgetPanel.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// Holds back the window's size reports, as a window manager busy with a docking slide does, until
// they are let through after later sizes were set.
class LateReports : public QObject {
public:
    QList<QSize> held;

    void letThrough(QWidget* widget)
    {
        widget->removeEventFilter(this);
        for (const QSize size : std::exchange(held, {})) {
            QResizeEvent event(size, widget->size());
            QApplication::sendEvent(widget, &event);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Resize) {
            return false;
        }
        held << static_cast<QResizeEvent*>(event)->size();
        return true;
    }
};

// A size the window system gives the window, as a window manager does when the user drags a border.
void resizeAsTheWindowSystem(QWidget* widget, QSize size)
{
    xcb_connection_t* connection = X11Connection::shared().connection();
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(connection, xcb_window_t(widget->winId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

// A place the window system gives the window, as a window manager does while it maps it, or when
// the user drags it.
void moveAsTheWindowSystem(QWidget* widget, QPoint place)
{
    xcb_connection_t* connection = X11Connection::shared().connection();
    const uint32_t values[] = {uint32_t(place.x()), uint32_t(place.y())};
    xcb_configure_window(connection, xcb_window_t(widget->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

// A place told to the toolkit alone, as the window manager's report of a place it does not keep
// the window at: the toolkit believes it, the window stays where it is.
void reportPlaceToTheToolkitOnly(QWidget* widget, QPoint place)
{
    xcb_connection_t* connection = X11Connection::shared().connection();
    xcb_configure_notify_event_t event = {};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = xcb_window_t(widget->winId());
    event.window = xcb_window_t(widget->winId());
    event.x = int16_t(place.x());
    event.y = int16_t(place.y());
    event.width = uint16_t(widget->width());
    event.height = uint16_t(widget->height());
    xcb_send_event(connection, false, event.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// When the window system last told the toolkit of a window's place or size. The window manager
// goes on reporting the place of a window it maps for a while after the window is shown.
class PlaceReports : public QAbstractNativeEventFilter {
public:
    explicit PlaceReports(QWidget* widget)
        : m_window(xcb_window_t(widget->winId()))
    {
        m_sinceLast.start();
        QApplication::instance()->installNativeEventFilter(this);
    }
    ~PlaceReports() override { QApplication::instance()->removeNativeEventFilter(this); }

    qint64 msSinceLast() const { return m_sinceLast.elapsed(); }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == m_window) {
            m_sinceLast.restart();
        }
        return false;
    }

private:
    xcb_window_t m_window;
    QElapsedTimer m_sinceLast;
};

const QRect placed(500, 300, 400, 200);

// Shows the panel's window at `frame`, once the toolkit knows it there too (the widget and its
// native window) and the window manager has done mapping it: a report of the mapping's arriving
// later would undo what a test does next.
bool showPlaced(HintPopupWidgetPanel& panel, const QRect& frame)
{
    const PlaceReports reports(panel.widget());
    panel.setFrame(frame);
    panel.widget()->show();
    const qint64 quiet = 2 * HintPopupWidgetPanel::kResizeSettle.count();
    return QTest::qWaitForWindowExposed(panel.widget()) &&
           QTest::qWaitFor([&] { return panel.widget()->geometry() == frame; }, 5000) &&
           QTest::qWaitFor([&] { return panel.widget()->windowHandle()->geometry() == frame; }, 5000) &&
           QTest::qWaitFor([&] { return reports.msSinceLast() >= quiet; }, 5000);
}

} // namespace

TEST(HintPopupWidgetPanelDesktopTest, LateReportsOfSizesSetHereAreNotTheUsersResizing)
{
    FakeWindowSystem windowSystem;
    auto* widget = new QWidget;
    HintPopupWidgetPanel panel(widget, windowSystem);
    QList<QSize> reported;
    panel.onResizeEnded = [&reported](QSize size) { reported << size; };
    panel.setFrame(QRect(100, 100, 400, 300));
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(2 * HintPopupWidgetPanel::kResizeSettle.count());
    reported.clear();

    LateReports late;
    widget->installEventFilter(&late);
    for (const int width : {420, 440, 460}) {
        panel.setFrame(QRect(100, 100, width, 300));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.held.contains(QSize(460, 300)); }, 2000));
    late.letThrough(widget);
    QTest::qWait(2 * HintPopupWidgetPanel::kResizeSettle.count());
    EXPECT_TRUE(reported.isEmpty()) << "a size set here was taken for the user's: " << reported.size();

    resizeAsTheWindowSystem(widget, QSize(480, 320));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 2000));
}

// While the window manager maps the window, the toolkit reports it for a moment at a place of the
// mapping's: the frame the popup is fitted from stays the one set here. A place the window system
// keeps the window at (the user dragged it there) becomes the frame.
TEST(HintPopupWidgetPanelDesktopTest, APlaceTheWindowSystemReportsForAMomentIsNotTheFrameOneItKeepsIs)
{
    HintPopupWidgetPanel panel(new QWidget, WindowSystem::shared());
    QWidget* widget = panel.widget();
    ASSERT_TRUE(showPlaced(panel, placed));

    moveAsTheWindowSystem(widget, QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->pos() == QPoint(0, 0); }, 2000));
    EXPECT_EQ(panel.frame(), placed);
    moveAsTheWindowSystem(widget, placed.topLeft());
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->pos() == placed.topLeft(); }, 2000));
    panel.setFrame(panel.frame().adjusted(0, 0, 0, 40));
    QTest::qWait(2 * HintPopupWidgetPanel::kResizeSettle.count());
    EXPECT_EQ(widget->geometry(), placed.adjusted(0, 0, 0, 40));

    moveAsTheWindowSystem(widget, QPoint(700, 450));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->pos() == QPoint(700, 450); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.frame().topLeft() == QPoint(700, 450); }, 2000));
    EXPECT_EQ(panel.frame().size(), QSize(400, 240));
}

// Mapping a window under load, the toolkit can take the place of the mapping for the window's
// and hear nothing more: the popup stays where the window system holds it, and the toolkit learns.
TEST(HintPopupWidgetPanelDesktopTest, APlaceOnlyTheToolkitWasToldGivesWayToTheOneTheWindowSystemHolds)
{
    HintPopupWidgetPanel panel(new QWidget, WindowSystem::shared());
    QWidget* widget = panel.widget();
    ASSERT_TRUE(showPlaced(panel, placed));

    reportPlaceToTheToolkitOnly(widget, QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->pos() == QPoint(0, 0); }, 2000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return widget->geometry() == placed; }, 5000));
    QTest::qWait(2 * HintPopupWidgetPanel::kResizeSettle.count());
    EXPECT_EQ(panel.frame(), placed);
    EXPECT_EQ(WindowSystem::shared().frameOnScreen(quint64(widget->winId())), placed);
}

// Mapping a window made before its place was set, the window manager can leave the toolkit's
// native window at the place it was made at while the widget has the one set here, and nothing
// tells of it: menus and tooltips, placed from the native window, would open that far off.
TEST(HintPopupWidgetPanelDesktopTest, WhatOpensFromANewPopupOpensWhereThePopupIs)
{
    for (int popup = 1; popup <= 10; ++popup) {
        HintPopupWidgetPanel panel(new QWidget, WindowSystem::shared());
        QWidget* widget = panel.widget();
        widget->winId(); // the native window is made at the toolkit's default place
        panel.setFrame(placed);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget)) << "popup " << popup;
        // Looked at once the window manager is done mapping it.
        QTest::qWait(2 * HintPopupWidgetPanel::kResizeSettle.count());
        EXPECT_TRUE(QTest::qWaitFor([&] { return widget->mapToGlobal(QPoint(0, 0)) == placed.topLeft(); }, 2000))
            << "popup " << popup << ": what opens from its corner opens at " << widget->mapToGlobal(QPoint(0, 0)).x()
            << "," << widget->mapToGlobal(QPoint(0, 0)).y();
    }
}
