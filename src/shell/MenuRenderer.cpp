#include "MenuRenderer.h"

#include "SymbolIcons.h"

namespace MenuRenderer {

namespace {

// A lone & would mark the next letter as the row's mnemonic instead of showing.
QString shownText(const QString& title)
{
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void fill(QMenu& menu, const QList<MenuItem>& items, const Handler& handler)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::separator:
            menu.addSeparator();
            continue;
        case MenuItem::Kind::submenu: {
            auto* submenu = new QMenu(shownText(item.title), &menu);
            submenu->setObjectName(item.name);
            fill(*submenu, item.items, handler);
            QAction* action = menu.addMenu(submenu);
            action->setEnabled(item.enabled);
            action->setIcon(SymbolIcons::icon(item.symbol));
            continue;
        }
        case MenuItem::Kind::heading:
        case MenuItem::Kind::action:
            break;
        }
        QAction* action = menu.addAction(shownText(item.title));
        action->setEnabled(item.enabled);
        action->setIcon(SymbolIcons::icon(item.symbol));
        if (!item.symbolDescription.isEmpty()) {
            action->setToolTip(item.symbolDescription);
        }
        action->setData(item.tag);
        if (item.checkable) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (!item.keyEquivalent.isEmpty()) {
            action->setShortcut(item.keyEquivalent);
        }
        if (item.kind == MenuItem::Kind::heading) {
            QFont font = action->font();
            font.setPointSize(11);
            action->setFont(font);
        }
        if (item.action != MenuAction::none) {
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
