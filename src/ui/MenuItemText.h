#pragma once

#include <QString>

// A menu row's text that shows `text` as written: a lone & would otherwise mark the next letter as
// the row's mnemonic instead of showing (names in menus come from the backend).
QString menuItemText(const QString& text);
