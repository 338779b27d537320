#pragma once

#include "platform/GlobalHotkeys.h"

#include <QHash>
#include <QList>
#include <utility>

// Grabs nothing: records which names would be grabbed, answers the problems a test scripts, and
// plays presses and releases of the user.
class FakeGlobalHotkeys : public GlobalHotkeys {
public:
    using GlobalHotkeys::GlobalHotkeys;

    // Combinations another application holds.
    QList<StoredShortcut> takenElsewhere;
    // The keyboard: native scan code to stored key code.
    QHash<quint32, int> keyboard;

    QList<ShortcutName> grabbedNames() const
    {
        QList<ShortcutName> names;
        for (const Grab& grab : m_grabs)
            names << grab.name;
        return names;
    }
    bool isGrabbed(const ShortcutName& name) const { return grabbedNames().contains(name); }

    // The user pressing and letting go of the combination of `name`, when it is grabbed, at a time
    // of the system's clock when given.
    void press(const ShortcutName& name, std::optional<KeyEventTime> at = std::nullopt)
    {
        if (isGrabbed(name))
            keyPressed(name, at);
    }
    void release(const ShortcutName& name, std::optional<KeyEventTime> at = std::nullopt)
    {
        if (isGrabbed(name))
            keyReleased(name, at);
    }
    // A press or release the system has sent that the event loop has not read yet: it is handled
    // by the next deliverPendingKeys().
    void pressUnread(const ShortcutName& name, KeyEventTime at) { m_unread.append({name, at, true}); }
    void releaseUnread(const ShortcutName& name, KeyEventTime at) { m_unread.append({name, at, false}); }

    void deliverPendingKeys() override
    {
        for (const Unread& key : std::exchange(m_unread, {})) {
            if (key.down)
                press(key.name, key.at);
            else
                release(key.name, key.at);
        }
    }

    std::optional<int> carbonKeyCode(quint32 nativeScanCode) const override
    {
        const auto found = keyboard.constFind(nativeScanCode);
        return found == keyboard.cend() ? std::nullopt : std::optional(found.value());
    }

protected:
    Problems updateGrabs(const QList<Grab>& wanted) override
    {
        Problems problems;
        m_grabs.clear();
        for (const Grab& grab : wanted) {
            if (takenElsewhere.contains(grab.shortcut))
                problems.insert(grab.name, Problem::taken);
            else
                m_grabs << grab;
        }
        return problems;
    }

private:
    QList<Grab> m_grabs;
    struct Unread {
        ShortcutName name;
        KeyEventTime at;
        bool down;
    };
    QList<Unread> m_unread;
};
