/*
 * Narrows a menu to a set of allowed actions. It only ever clears the enabled flag, so a listed
 * row that was already disabled stays disabled.
 */
#include "MenuItem.h"

void enableOnlyMenuActions(QList<MenuItem>& menu, const QList<MenuAction>& actions)
{
    for (MenuItem& item : menu) {
        if (item.kind == MenuItem::Kind::separator) {
            continue;
        }
        const bool listed = item.action != MenuAction::none && actions.contains(item.action);
        if (!listed) {
            item.enabled = false;
        }
    }
}
