#include "X11TestPointer.h"
#include "shell/MenuRenderer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

MenuItem row(const QString& title)
{
    MenuItem item;
    item.title = title;
    return item;
}

MenuItem submenu(const QString& title, const QString& name, QList<MenuItem> items)
{
    MenuItem item;
    item.kind = MenuItem::Kind::submenu;
    item.title = title;
    item.name = name;
    item.items = std::move(items);
    return item;
}

} // namespace

// The tray sits at the screen's top right: Settings finds no room on the right of the tray menu and
// opens on its left; the model menu inside it then opens further left, not back over the tray menu
// (opened with the pointer, as most users do).
TEST(NestedSubmenuDesktopTest, TheModelMenuOpensBesideSettingsAwayFromTheTrayMenu)
{
    const QList<MenuItem> items{
        row(QStringLiteral("Open Chat")),
        submenu(QStringLiteral("Settings"), QStringLiteral("settings"),
                {row(QStringLiteral("Remap Shortcuts")),
                 submenu(QStringLiteral("Magic Paste Model"), QStringLiteral("model"),
                         {row(QStringLiteral("Claude 4 Sonnet")), row(QStringLiteral("Gemini 2.5 Pro"))})}),
        row(QStringLiteral("Quit")),
    };
    const std::unique_ptr<QMenu> tray = MenuRenderer::render(items, [](const MenuItem&, QAction*) {});
    auto* settings = tray->findChild<QMenu*>(QStringLiteral("settings"));
    auto* model = tray->findChild<QMenu*>(QStringLiteral("model"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(model, nullptr);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    tray->popup(QPoint(screen.right() - 5, screen.top() + 5));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tray.get()));
    // By the keyboard: down to Settings, into it, down to the model menu, into it.
    X11TestPointer pointer;
    pointer.moveTo(tray->mapToGlobal(tray->actionGeometry(settings->menuAction()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }, 3000));
    QTest::qWait(300);
    const QPoint modelRow = settings->mapToGlobal(settings->actionGeometry(model->menuAction()).center());
    pointer.moveTo(modelRow - QPoint(20, 0));
    pointer.moveTo(modelRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->isVisible(); }, 3000));
    QTest::qWait(100);

    EXPECT_LT(settings->geometry().right(), tray->geometry().left() + 8) << "Settings opens on the left";
    EXPECT_FALSE(model->geometry().intersects(tray->geometry()))
        << "the model menu at " << model->geometry().x() << " covers the tray menu at " << tray->geometry().x();
    EXPECT_LE(model->geometry().right(), settings->geometry().left() + 8);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/tray-model-submenu.png"));
    tray->close();
}
