#pragma once

#include "MenuAction.h"

#include <QKeySequence>
#include <QList>
#include <QString>

// One row of a menu, as plain data: the status-bar menu is decided here and drawn by MenuRenderer.
struct MenuItem {
    enum class Kind { action, separator, submenu, heading };

    Kind kind = Kind::action;
    QString title;
    MenuAction action = MenuAction::none;
    // A symbol name of SymbolIcons and the description that goes with it; empty: no image.
    QString symbol;
    QString symbolDescription;
    QKeySequence keyEquivalent;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    int tag = -1;
    // Names a submenu so its drawn menu can be found again.
    QString name;
    QList<MenuItem> items;

    static MenuItem separator()
    {
        MenuItem item;
        item.kind = Kind::separator;
        return item;
    }
};

// Disables every top-level row whose action is not listed (all of them when the list is empty);
// separators and submenus' rows are left as they are.
void enableOnlyMenuActions(QList<MenuItem>& menu, const QList<MenuAction>& actions);
