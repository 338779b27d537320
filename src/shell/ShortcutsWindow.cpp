/*
 * Looks after the bindings around one visit to the settings panel. show() takes a snapshot and
 * opens the panel, the recorders then change GlobalHotkeys directly, and windowWillClose() fills
 * what was left empty and compares the result with the snapshot. The snapshot thus serves twice,
 * as the source of bindings to give back and as the base for deciding whether to post
 * shortcutsDidChange, so it must be taken before the user can edit.
 */
#include "ShortcutsWindow.h"

#include "GlobalShortcuts.h"
#include "ShortcutsPanel.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "platform/GlobalHotkeys.h"

#include <QCoreApplication>

namespace {

// The panel resets to what the first start binds, so a reset never hands Alt+F (the File menu of
// nearly every application) to a shortcut of ours.
QHash<ShortcutName, StoredShortcut> launchDefaultsOf(const QList<ShortcutName>& names)
{
    QHash<ShortcutName, StoredShortcut> defaults;
    // Launch defaults of names outside the panel are dropped, and a panel name without a launch
    // default gets no entry.
    for (const auto& [name, binding] : GlobalShortcuts::launchDefaults()) {
        if (names.contains(name)) {
            defaults.insert(name, binding);
        }
    }
    return defaults;
}

} // namespace

// defaultShortcuts is computed from allShortcutNames, which works because the header declares the
// names first: members are initialised in the order of declaration, not in the order written here.
ShortcutsWindow::ShortcutsWindow(GlobalHotkeys& hotkeys, NotificationCenter& notifications)
    : allShortcutNames{ShortcutName::magicCopy(), ShortcutName::enrichedPaste(), ShortcutName::showChat(),
                       ShortcutName::castSpell(), ShortcutName::createSession(), ShortcutName::writeMode()}
    , defaultShortcuts(launchDefaultsOf(allShortcutNames))
    , shortcutChangeNotification(QStringLiteral("GlobalHotkeys.shortcutChanged"))
    , m_hotkeys(hotkeys)
    , m_notifications(notifications)
{
}

ShortcutsWindow::~ShortcutsWindow()
{
    // The shared window outlives the application object, and with it every widget.
    if (m_window && QCoreApplication::instance()) {
        // The pointer is null once a panel has deleted itself, so this removes only one that is
        // still open. Deleting does not go through the panel's closeEvent: nothing is validated or
        // announced.
        delete m_window;
    }
}

QWidget* ShortcutsWindow::window() const
{
    return m_window;
}

QString ShortcutsWindow::rowLabel(const ShortcutName& name)
{
    static const QHash<ShortcutName, QString> labels = {
        {ShortcutName::magicCopy(), QStringLiteral("Magic Copy:")},
        {ShortcutName::enrichedPaste(), QStringLiteral("Magic Paste:")},
        {ShortcutName::showChat(), QStringLiteral("Chat Mode:")},
        {ShortcutName::castSpell(), QStringLiteral("Cast Spell:")},
        {ShortcutName::createSession(), QStringLiteral("Clear Session:")},
        {ShortcutName::writeMode(), QStringLiteral("Write Mode:")},
    };
    // A name outside the table gives an empty string, which refusalText relies on.
    return labels.value(name);
}

QString ShortcutsWindow::refusalText(const StoredShortcut& shortcut, const ShortcutName& holder)
{
    QString holderName = rowLabel(holder);
    // "Magic Copy:" loses its colon, giving "Alt+C is already the key of Magic Copy."; an empty
    // label stays empty and takes the general wording below.
    holderName.chop(QStringLiteral(":").size());
    if (holderName.isEmpty()) {
        holderName = QStringLiteral("another Quorbelle shortcut");
    }
    return shortcut.displayText() + QStringLiteral(" is already the key of ") + holderName + QLatin1Char('.');
}

void ShortcutsWindow::show()
{
    // Names without a binding are left out, and validateShortcuts reads that absence as "had
    // none".
    m_previousShortcuts.clear();
    for (const ShortcutName& name : allShortcutNames) {
        if (const auto binding = m_hotkeys.shortcut(name)) {
            m_previousShortcuts.insert(name, *binding);
        }
    }
    auto* panel = new ShortcutsPanel(*this, m_hotkeys);
    m_window = panel;
    panel->showInFront();
}

void ShortcutsWindow::resetAllShortcuts()
{
    for (const ShortcutName& name : allShortcutNames) {
        // Takes effect at once, without waiting for the panel to close. The snapshot stays as it
        // was, so a reset that changes a key is still announced on closing.
        m_hotkeys.setShortcut(name, defaultShortcuts.value(name));
    }
}

void ShortcutsWindow::windowWillClose(const QWidget* panel)
{
    validateShortcuts();
    // An older panel closing must not make the newest one forgotten (and never deleted).
    if (m_window == panel) {
        m_window.clear();
    }
}

// Two passes whose order matters: empty bindings are filled first and compared afterwards, so a
// shortcut that was cleared and then given back counts as unchanged.
void ShortcutsWindow::validateShortcuts()
{
    for (const ShortcutName& name : allShortcutNames) {
        if (m_hotkeys.shortcut(name)) {
            continue;
        }
        // The binding from the opening comes before the default: Alt+C changed to Alt+X and then
        // cleared returns as Alt+C.
        if (m_previousShortcuts.contains(name)) {
            m_hotkeys.setShortcut(name, m_previousShortcuts.value(name));
            continue;
        }
        const StoredShortcut fallback = defaultShortcuts.value(name);
        // Reached only by names that had no binding when the panel opened; if the default's key is
        // reported in use, the name stays unbound.
        if (!GlobalShortcuts::isOptionShortcutInUse(m_hotkeys, fallback.carbonKeyCode)) {
            m_hotkeys.setShortcut(name, fallback);
        }
    }

    // Keys are compared, modifiers are not: moving a binding to other modifiers of the same key
    // announces nothing.
    bool changed = false;
    for (const ShortcutName& name : allShortcutNames) {
        const auto now = m_hotkeys.shortcut(name);
        const auto before = m_previousShortcuts.constFind(name);
        const bool hadOne = before != m_previousShortcuts.cend();
        // Reading `before` is valid here: the right side runs only when both sides agree on having
        // a binding, and `now` is tested first. Alt+C to Alt+X counts as a change, Alt+C to Ctrl+C
        // does not.
        if (hadOne != now.has_value() || (now && now->carbonKeyCode != before->carbonKeyCode)) {
            changed = true;
        }
    }
    if (changed) {
        // Posted once, however many rows changed.
        m_notifications.post(NotificationNames::shortcutsDidChange);
    }
}

void ShortcutsWindow::shortcutDidChange(const QVariant& object)
{
    if (!object.canConvert<ShortcutName>()) {
        return;
    }
    const auto name = object.value<ShortcutName>();
    // The test for a default keeps an empty StoredShortcut from being stored for a name that has
    // none.
    if (!m_hotkeys.shortcut(name) && defaultShortcuts.contains(name)) {
        m_hotkeys.setShortcut(name, defaultShortcuts.value(name));
    }
}
