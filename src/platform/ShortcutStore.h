#pragma once

#include "ShortcutName.h"
#include "ShortcutText.h"
#include "StoredShortcut.h"

#include <QSet>
#include <optional>

class Logger;
class UserDefaults;

// The bindings of the global shortcuts, each kept in the user defaults as the JSON text of a
// StoredShortcut under "GlobalShortcut_" + name. An absent key means no binding.
class ShortcutStore {
public:
    static ShortcutStore& shared();

    ShortcutStore(UserDefaults& defaults, Logger& logger);

    static QString key(const ShortcutName& name);

    // The binding stored for the name. A value that is not a binding (the file is the user's to
    // edit) is logged and read as none, so that the name's default applies again.
    std::optional<StoredShortcut> shortcut(const ShortcutName& name) const;
    // The binding's keys as every text names them ("Alt+Shift+C"); none without a binding.
    std::optional<QString> keysText(const ShortcutName& name) const;
    // The shared store's keysText, for the application's texts.
    static ShortcutText sharedText();
    // Stores the binding, or removes the key for none.
    void setShortcut(const ShortcutName& name, const std::optional<StoredShortcut>& shortcut);

private:
    UserDefaults& m_defaults;
    Logger& m_logger;
    // Malformed values already logged, so a value read on every menu rebuild is logged once.
    mutable QSet<QString> m_reportedValues;
};
