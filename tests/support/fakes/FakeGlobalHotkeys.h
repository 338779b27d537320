#pragma once

#include "platform/GlobalHotkeys.h"

#include <QHash>
#include <QList>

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

    // The user pressing and letting go of the combination of `name`, when it is grabbed.
    void press(const ShortcutName& name)
    {
        if (isGrabbed(name))
            keyPressed(name);
    }
    void release(const ShortcutName& name)
    {
        if (isGrabbed(name))
            keyReleased(name);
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
};
