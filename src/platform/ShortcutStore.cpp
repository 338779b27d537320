/*
 * Turns a shortcut name into a settings key and moves bindings between that key and
 * StoredShortcut's JSON. Every read goes through shortcut(), which asks the defaults and parses
 * again on each call, and keysText() builds on it. The only state the store keeps for itself is
 * the set of values it has already reported.
 */
#include "ShortcutStore.h"

#include "core/Logger.h"
#include "core/RootOwned.h"
#include "core/UserDefaults.h"

ShortcutStore& ShortcutStore::shared()
{
    return RootOwned<ShortcutStore>::shared();
}

ShortcutStore::ShortcutStore(UserDefaults& defaults, Logger& logger)
    : m_defaults(defaults)
    , m_logger(logger)
{
}

QString ShortcutStore::key(const ShortcutName& name)
{
    return QStringLiteral("GlobalShortcut_") + name.rawValue();
}

std::optional<StoredShortcut> ShortcutStore::shortcut(const ShortcutName& name) const
{
    const std::optional<QString> text = m_defaults.stringValue(key(name));
    if (!text) {
        // The entry for a value that is not text is the key alone, so it is logged once per key.
        // For malformed text the entry is key plus text, so a different malformed text gets a
        // warning of its own.
        if (m_defaults.contains(key(name)) && !m_reportedValues.contains(key(name))) {
            m_reportedValues.insert(key(name));
            QLOG(m_logger, LogLevel::warning, "shortcut(_:)",
                 QStringLiteral("Stored shortcut %1 is not text; treating it as unbound").arg(key(name)));
        }
        return std::nullopt;
    }
    std::optional<StoredShortcut> stored = StoredShortcut::fromJson(text->toUtf8());
    if (!stored && !m_reportedValues.contains(key(name) + *text)) {
        m_reportedValues.insert(key(name) + *text);
        QLOG(m_logger, LogLevel::warning, "shortcut(_:)",
             QStringLiteral("Stored shortcut %1 is not a binding (%2); treating it as unbound").arg(key(name), *text));
    }
    return stored;
}

std::optional<QString> ShortcutStore::keysText(const ShortcutName& name) const
{
    const std::optional<StoredShortcut> binding = shortcut(name);
    return binding ? std::optional(binding->displayText()) : std::nullopt;
}

ShortcutText ShortcutStore::sharedText()
{
    // Captures nothing: the shared store is looked up at each call, not when the function is made.
    return [](const ShortcutName& name) { return shared().keysText(name); };
}

void ShortcutStore::setShortcut(const ShortcutName& name, const std::optional<StoredShortcut>& shortcut)
{
    if (shortcut) {
        m_defaults.setString(key(name), QString::fromUtf8(shortcut->toJson()));
    } else {
        m_defaults.remove(key(name));
    }
}
