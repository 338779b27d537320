#pragma once

#include "platform/ShortcutName.h"
#include "platform/StoredShortcut.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class GlobalHotkeys;
class NotificationCenter;
class ShortcutsPanel;

// The keyboard-shortcut settings: opens the panel where six of the shortcuts are rebound, and
// when the panel closes gives back bindings the user left empty and announces a change.
class ShortcutsWindow : public QObject {
    Q_OBJECT
public:
    ShortcutsWindow(GlobalHotkeys& hotkeys, NotificationCenter& notifications);
    ~ShortcutsWindow() override;

    // The panel while it is open.
    QWidget* window() const;
    // The six names of the panel, in row order, with their labels.
    const QList<ShortcutName> allShortcutNames;
    const QHash<ShortcutName, StoredShortcut> defaultShortcuts;
    // The bindings when the panel was last shown (only names that had one).
    const QHash<ShortcutName, StoredShortcut>& previousShortcuts() const { return m_previousShortcuts; }
    // The shortcut component's own change signal; the application watches shortcutsDidChange instead.
    const QString shortcutChangeNotification;

    static QString rowLabel(const ShortcutName& name);
    // The line under a row whose recorded combination `holder` already has.
    static QString refusalText(const StoredShortcut& shortcut, const ShortcutName& holder);

    // Builds a new panel, remembers the bindings of now and shows the panel in front.
    void show();
    void resetAllShortcuts();
    // The panel is closing.
    void windowWillClose(const QWidget* panel);
    void validateShortcuts();
    // Gives a name that lost its binding its default back (nothing calls it).
    void shortcutDidChange(const QVariant& object);

private:
    GlobalHotkeys& m_hotkeys;
    NotificationCenter& m_notifications;
    QHash<ShortcutName, StoredShortcut> m_previousShortcuts;
    QPointer<ShortcutsPanel> m_window;
};
