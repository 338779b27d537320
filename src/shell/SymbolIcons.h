#pragma once

#include <QIcon>
#include <QString>

// The menus' symbols by their names ("book", "trash"), taken from the desktop's icon theme; a null
// icon when the theme has none, and the row then shows no image.
namespace SymbolIcons {

QIcon icon(const QString& symbol);

} // namespace SymbolIcons
