#pragma once

#include "MenuItem.h"

#include <QMenu>
#include <functional>
#include <memory>

// Draws menu rows into a QMenu; a chosen row is handed back with the action that drew it.
namespace MenuRenderer {

using Handler = std::function<void(const MenuItem& item, QAction* action)>;

// Submenus are children of the returned menu, named after their item's name.
std::unique_ptr<QMenu> render(const QList<MenuItem>& items, const Handler& handler);

} // namespace MenuRenderer
