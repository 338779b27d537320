/*
 * A run of typing becomes a list of text events, opened by beginTyping() and closed by
 * endTyping(). Both ends of a run clear `keptIn`, so keepKeysIn() has to come after beginTyping()
 * to have an effect.
 */
#include "FakeKeyboard.h"

#include <QKeySequence>

QString FakeKeyboard::describe(const KeyAction& action)
{
    if (action.isCharacter()) {
        return action.text;
    }
    QStringList parts;
    if (action.modifiers & Qt::ControlModifier) {
        parts << QStringLiteral("Control");
    }
    if (action.modifiers & Qt::AltModifier) {
        parts << QStringLiteral("Alt");
    }
    if (action.modifiers & Qt::ShiftModifier) {
        parts << QStringLiteral("Shift");
    }
    parts << QKeySequence(action.key).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

QCoro::Task<bool> FakeKeyboard::beginTyping(std::chrono::milliseconds)
{
    keptIn.reset();
    if (!available || modifiersHeld) {
        co_return false;
    }
    events << QStringLiteral("begin");
    co_return true;
}

QCoro::Task<bool> FakeKeyboard::keyDown(KeyAction action)
{
    // Refuses only when both windows are set and differ: kept 5 with focus 7 is refused, kept 5
    // with no focus set goes through. A refusal bypasses record(), so `onEvent` does not hear of
    // it.
    if (keptIn && focusedWindow && *focusedWindow != *keptIn) {
        events << QStringLiteral("refused ") + describe(action);
        co_return false;
    }
    record(QStringLiteral("down ") + describe(action));
    co_return available;
}

bool FakeKeyboard::keyUp(const KeyAction& action)
{
    record(QStringLiteral("up ") + describe(action));
    return available;
}

void FakeKeyboard::endTyping()
{
    keptIn.reset();
    events << QStringLiteral("end");
}

void FakeKeyboard::record(const QString& event)
{
    events << event;
    if (onEvent) {
        onEvent(event);
    }
}
