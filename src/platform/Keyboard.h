#pragma once

#include "KeyAction.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Posts key events to whichever application has the keyboard focus.
//
// A run of keys starts with beginTyping() and ends with endTyping(); between them every keyDown()
// is followed by the keyUp() of the same action, with the caller's pauses in between. A run keeps
// what it needs to type characters the layout lacks until endTyping(), so slow applications still
// read them right.
class Keyboard {
public:
    // The production keyboard of this desktop session.
    static Keyboard& shared();

    virtual ~Keyboard() = default;

    // Whether key events can reach other applications at all (false without an X display or its
    // test extension, and in Wayland sessions).
    virtual bool isAvailable() const = 0;

    // Waits until the user has let go of every modifier key, for at most `limit`, so that typed
    // letters do not turn into shortcuts. False when keys cannot be posted or a modifier is still
    // held at the end: post nothing then.
    virtual QCoro::Task<bool> beginTyping(std::chrono::milliseconds limit) = 0;

    // The actions the run is about to type, in order, so that a keyboard that must prepare keys
    // for characters can prepare many at once. Optional; the run ends it.
    virtual void announce(const QList<KeyAction>& actions) { Q_UNUSED(actions); }

    // Tells when the characters typed so far in the run have reached the application: given how
    // many UTF-16 units the run has typed, returns once the application has taken them (or its own
    // bound ran out). A keyboard that types some characters by another road than keys (which some
    // applications take at once, ahead of keys they still hold) asks it before such a character.
    // Optional; the run ends it.
    using CharactersTaken = std::function<QCoro::Task<>(quint64 typedUnits)>;
    virtual void setCharactersTaken(CharactersTaken taken) { Q_UNUSED(taken); }

    // The application the run's keys go to (its RunningApplication::bundleIdentifier), for a
    // keyboard that types some characters by another road than keys, which some applications take
    // ahead of the keys before them: only there does such a character wait. None: one that cannot
    // be told, where it waits. Optional; the run ends it.
    virtual void setFrontApplication(std::optional<QString> identifier) { Q_UNUSED(identifier); }

    // Keeps the rest of the run's keys to one window (a WindowSystem window id): a keyDown()
    // while the keyboard focus is outside it posts nothing and is false. The check and the keys
    // are one step, so a focus that moves in between (a click elsewhere) cannot take a key.
    // Without a window, and in every new run until this is called, keys go wherever the focus is.
    virtual void keepKeysIn(std::optional<quint64> window) = 0;
    // Presses the modifiers of `action`, then its key; may wait until a key can be prepared for
    // it. False when the key cannot be posted.
    virtual QCoro::Task<bool> keyDown(KeyAction action) = 0;
    // Lets go of the key of `action`, then of the modifiers keyDown() pressed.
    virtual bool keyUp(const KeyAction& action) = 0;

    // Ends the run: any key still down goes up.
    virtual void endTyping() = 0;

    // One whole press (a run of its own): down, `hold`, up. For chords such as copy and paste.
    QCoro::Task<bool> press(KeyAction action, std::chrono::milliseconds hold,
                            std::chrono::milliseconds modifierLimit = kModifierReleaseLimit);

    // How long a run waits for the user to let go of a shortcut's modifiers.
    static constexpr std::chrono::milliseconds kModifierReleaseLimit{2000};
};
