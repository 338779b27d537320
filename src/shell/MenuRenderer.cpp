/*
 * Builds a QMenu tree from plain MenuItem rows. The render function makes the root menu and fill
 * walks the rows, calling itself for submenus, so one handler serves the whole tree. Rows and
 * submenus are owned by the menu that holds them, and deleting the returned root frees them all.
 */
#include "MenuRenderer.h"

#include "SymbolIcons.h"
#include "ui/MenuItemText.h"

#include <QLabel>
#include <QStyle>
#include <QWidgetAction>

namespace MenuRenderer {

namespace {

constexpr int headingPointSize = 11;

// Where the rows' titles start, past the icon column, so the heading lines up with them.
int headingIndent(const QMenu& menu)
{
    return menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu) + 12;
}

// A menu row has no colour of its own, so the heading is a label drawn in the secondary text
// colour; its text is still the action's, for menus exported to the tray host.
void addHeading(QMenu& menu, const MenuItem& item)
{
    auto* label = new QLabel(item.title);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(headingPointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    const QColor secondary = palette.color(QPalette::Active, QPalette::PlaceholderText);
    // All three colour groups get the same colour, so the heading looks the same whether its row
    // is enabled or disabled and whether the menu's window is active or not.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, secondary);
    }
    label->setPalette(palette);
    label->setContentsMargins(headingIndent(menu), 2, 0, 2);

    auto* action = new QWidgetAction(&menu);
    action->setText(menuItemText(item.title));
    action->setFont(font);
    // The action takes ownership of the label, which is why it was created without a parent.
    action->setDefaultWidget(label);
    action->setEnabled(item.enabled);
    menu.addAction(action);
}

void fill(QMenu& menu, const QList<MenuItem>& items, const Handler& handler)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::separator:
            menu.addSeparator();
            continue;
        case MenuItem::Kind::submenu: {
            auto* submenu = new QMenu(menuItemText(item.title), &menu);
            submenu->setObjectName(item.name);
            // The same handler goes down into the submenu, so a chosen nested row reports just as
            // a top-level one does.
            fill(*submenu, item.items, handler);
            QAction* action = menu.addMenu(submenu);
            action->setEnabled(item.enabled);
            action->setIcon(SymbolIcons::icon(item.symbol));
            continue;
        }
        case MenuItem::Kind::heading:
            addHeading(menu, item);
            continue;
        case MenuItem::Kind::action:
            break;
        }
        QAction* action = menu.addAction(menuItemText(item.title));
        action->setEnabled(item.enabled);
        action->setIcon(SymbolIcons::icon(item.symbol));
        if (!item.symbolDescription.isEmpty()) {
            action->setToolTip(item.symbolDescription);
        }
        // The tag travels with the action, so a handler can read it from either argument; rows
        // that set none carry -1.
        action->setData(item.tag);
        if (item.checkable) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (!item.keyEquivalent.isEmpty()) {
            action->setShortcut(item.keyEquivalent);
        }
        if (item.action != MenuAction::none) {
            // The handler and the item are captured by value, because the row list passed to
            // render may be gone by the time the user picks a row. A row whose action is none gets
            // no connection, so choosing it does nothing.
            QObject::connect(action, &QAction::triggered, &menu, [handler, item, action] { handler(item, action); });
        }
    }
}

} // namespace

std::unique_ptr<QMenu> render(const QList<MenuItem>& items, const Handler& handler)
{
    auto menu = std::make_unique<QMenu>();
    fill(*menu, items, handler);
    return menu;
}

} // namespace MenuRenderer
