/*
 * Keeps the system's key grabs in step with the stored bindings and the installed handlers.
 * Changes of either, and of suspension, end in regrab(), which works out the whole wanted list
 * anew, gives it to the subclass through updateGrabs() and hands the problems to reportProblems().
 * In the other direction, the subclass calls keyPressed() and keyReleased(), which run the name's
 * handler.
 */
#include "GlobalHotkeys.h"

#include "ShortcutStore.h"
#include "core/Logger.h"

#include <algorithm>

GlobalHotkeys::GlobalHotkeys(ShortcutStore& store, Logger& logger)
    : m_store(store)
    , m_logger(logger)
{
}

std::optional<StoredShortcut> GlobalHotkeys::shortcut(const ShortcutName& name) const
{
    return m_store.shortcut(name);
}

std::optional<QString> GlobalHotkeys::keysText(const ShortcutName& name) const
{
    return m_store.keysText(name);
}

std::optional<ShortcutName> GlobalHotkeys::nameHolding(const StoredShortcut& shortcut, const ShortcutName& except) const
{
    for (const ShortcutName& name : m_handledNames) {
        if (name != except && m_store.shortcut(name) == shortcut) {
            return name;
        }
    }
    return std::nullopt;
}

void GlobalHotkeys::setShortcut(const ShortcutName& name, const std::optional<StoredShortcut>& shortcut)
{
    // Stored first because regrab() reads the binding back from the store.
    m_store.setShortcut(name, shortcut);
    regrab();
    Q_EMIT shortcutChanged(name);
}

void GlobalHotkeys::onKeyDown(const ShortcutName& name, std::function<void()> handler)
{
    // The lambda takes an argument, so only the TimedHandler overload accepts it and this call
    // does not recurse.
    onKeyDown(name, [handler = std::move(handler)](std::optional<KeyEventTime>) { handler(); });
}

void GlobalHotkeys::onKeyUp(const ShortcutName& name, std::function<void()> handler)
{
    onKeyUp(name, [handler = std::move(handler)](std::optional<KeyEventTime>) { handler(); });
}

void GlobalHotkeys::onKeyDown(const ShortcutName& name, TimedHandler handler)
{
    install(m_downHandlers, name, std::move(handler));
}

void GlobalHotkeys::onKeyUp(const ShortcutName& name, TimedHandler handler)
{
    install(m_upHandlers, name, std::move(handler));
}

void GlobalHotkeys::install(QHash<ShortcutName, TimedHandler>& handlers, const ShortcutName& name, TimedHandler handler)
{
    handlers.insert(name, std::move(handler));
    // Replacing a handler keeps the name's place in the order, and so its claim to a shared key.
    if (!m_handledNames.contains(name)) {
        m_handledNames.append(name);
    }
    regrab();
}

void GlobalHotkeys::removeAllHandlers()
{
    m_downHandlers.clear();
    m_upHandlers.clear();
    m_handledNames.clear();
    regrab();
}

void GlobalHotkeys::removeHandlers(const ShortcutName& name)
{
    m_downHandlers.remove(name);
    m_upHandlers.remove(name);
    // A name installed again later goes to the end and may lose a shared key.
    m_handledNames.removeAll(name);
    regrab();
}

void GlobalHotkeys::suspend()
{
    // A flag, not a count: one resume() ends any number of suspensions.
    m_suspended = true;
    regrab();
}

void GlobalHotkeys::resume()
{
    m_suspended = false;
    regrab();
}

QString GlobalHotkeys::problemText(Problem problem)
{
    switch (problem) {
    case Problem::none:
        return {};
    case Problem::taken:
        return QStringLiteral("Another application or shortcut already uses this key.");
    case Problem::notOnThisKeyboard:
        return QStringLiteral("This key is not on the current keyboard layout.");
    case Problem::noModifier:
        return QStringLiteral("Add Ctrl, Alt or Super to this key.");
    case Problem::unavailable:
        return QStringLiteral("Global shortcuts need an X11 session.");
    }
    return {};
}

// The first name with a handler wins a shared key: if two names are bound to Alt+C, the earlier
// enters `wanted` and the later is marked taken.
void GlobalHotkeys::regrab()
{
    if (m_suspended) {
        // The problems stay as they were: they describe the bindings, which have not changed.
        updateGrabs({});
        return;
    }
    Problems problems;
    QList<Grab> wanted;
    for (const ShortcutName& name : std::as_const(m_handledNames)) {
        const std::optional<StoredShortcut> binding = m_store.shortcut(name);
        if (!binding) {
            continue;
        }
        const QString described = name.rawValue() + QStringLiteral(" (") + binding->displayText() + QLatin1Char(')');
        if (!binding->isGrabbable()) {
            problems.insert(name, Problem::noModifier);
            // problem() still answers from the previous run, so repeated regrabs do not log an
            // unchanged problem again.
            if (problem(name) != Problem::noModifier)
                QLOG(m_logger, LogLevel::warning, "regrab()",
                     QStringLiteral("Global shortcut %1 has no Ctrl, Alt or Super; not grabbing it").arg(described));
            continue;
        }
        const auto holder =
            std::find_if(wanted.cbegin(), wanted.cend(), [&](const Grab& grab) { return grab.shortcut == *binding; });
        if (holder != wanted.cend()) {
            problems.insert(name, Problem::taken);
            if (problem(name) != Problem::taken)
                QLOG(m_logger, LogLevel::warning, "regrab()",
                     QStringLiteral("Global shortcut %1 is already the key of %2")
                         .arg(described, holder->name.rawValue()));
            continue;
        }
        wanted.append({name, *binding});
    }
    // Names already marked above are not in `wanted`, so the subclass's answers cover other names.
    problems.insert(updateGrabs(wanted));
    reportProblems(problems);
}

void GlobalHotkeys::reportProblems(const Problems& problems)
{
    QList<ShortcutName> changed;
    for (auto it = problems.cbegin(); it != problems.cend(); ++it) {
        if (it.value() != Problem::none && problem(it.key()) != it.value()) {
            changed.append(it.key());
        }
    }
    // Finds the problems that are gone, including those of names whose handlers were removed; a
    // changed kind was caught by the first loop.
    for (auto it = m_problems.cbegin(); it != m_problems.cend(); ++it) {
        if (problems.value(it.key(), Problem::none) == Problem::none) {
            changed.append(it.key());
        }
    }
    m_problems.clear();
    for (auto it = problems.cbegin(); it != problems.cend(); ++it) {
        if (it.value() != Problem::none) {
            m_problems.insert(it.key(), it.value());
        }
    }
    // Emitted only after m_problems is replaced, so listeners read the new state through
    // problem().
    for (const ShortcutName& name : std::as_const(changed)) {
        Q_EMIT problemChanged(name);
    }
}

void GlobalHotkeys::keyPressed(const ShortcutName& name, std::optional<KeyEventTime> at)
{
    Q_EMIT pressed(name);
    // A copy: the handler may replace or remove the handlers.
    if (const TimedHandler handler = m_downHandlers.value(name)) {
        handler(at);
    }
}

void GlobalHotkeys::keyReleased(const ShortcutName& name, std::optional<KeyEventTime> at)
{
    // A name without a handler yields an empty function, which tests false. The copy stays valid
    // if the handler removes itself.
    if (const TimedHandler handler = m_upHandlers.value(name)) {
        handler(at);
    }
}
