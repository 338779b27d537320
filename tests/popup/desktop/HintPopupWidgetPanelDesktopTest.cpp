#include "fakes/FakeWindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "popup/HintPopupWidgetPanel.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTest>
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
