/*
 * Checks that the "Where is Quorbelle?" button on the About page opens the menu of the tray icon,
 * next to the icon. A tray host of the test's own takes in the icon, and the click goes through
 * the window's services to revealTrayMenu(). The same click is tried first without an icon, when
 * nothing may open.
 */
#include "MainWindowBed.h"
#include "TestTray.h"

#include "appwindow/AboutContentView.h"
#include "appwindow/TrayMenuReveal.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

QIcon trayImage()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkMagenta);
    return QIcon(pixmap);
}

} // namespace

class TrayRevealDesktopTest : public MainWindowBed {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tray.isRunning());
        storeSignUp();
        menu.addAction(QStringLiteral("Quit Quorbelle"));
        icon.setIcon(trayImage());
        icon.setContextMenu(&menu);
        adjustServices = [this](AppWindowServices& services) {
            services.revealStatusItem = [this] { revealTrayMenu(&icon, WindowSystem::shared()); };
        };
        MainWindowBed::SetUp();
    }

    QPushButton* whereIsQuorbelle()
    {
        auto* about = qobject_cast<AboutContentView*>(view().page());
        return about ? about->button(QStringLiteral("Where is Quorbelle?")) : nullptr;
    }

    // The order matters at the end: setContextMenu() doesn't take ownership of the menu, and as
    // members are destroyed in reverse, the icon goes before the menu and the menu before the
    // tray.
    TestTray::Host tray;
    QMenu menu;
    QSystemTrayIcon icon;
};

TEST_F(TrayRevealDesktopTest, WhereIsQuorbelleOpensTheTrayMenuAtTheIcon)
{
    UnifiedAppWindow::show(AppTab::about);
    waitUntilShown();
    ASSERT_NE(whereIsQuorbelle(), nullptr);

    // No icon in the tray: nothing opens.
    whereIsQuorbelle()->click();
    QTest::qWait(300);
    EXPECT_FALSE(menu.isVisible());

    icon.show();
    QList<QRect> docked;
    const QString windowClass = QCoreApplication::applicationName().toLower();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(docked = TestTray::dockedIcons(windowClass)).isEmpty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon.geometry().isEmpty(); }, 5000));

    whereIsQuorbelle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
    // Beside the icon: below it, or above it when the tray sits at the bottom of the screen.
    const QRect at = docked.first();
    const QRect opened = menu.geometry();
    // The 4-pixel margin also accepts a menu that leaves a small gap: with the icon's last row at
    // 22, a menu from row 26 on still passes.
    EXPECT_TRUE(opened.adjusted(-4, -4, 4, 4).intersects(at))
        << "menu " << opened.x() << "," << opened.y() << " icon " << at.x() << "," << at.y() << " Qt's icon place "
        << icon.geometry().x() << "," << icon.geometry().y();
    menu.hide();
}
