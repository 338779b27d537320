/*
 * Presses the copy chord, waits a fixed time and recognises a copy by the clipboard's change
 * count, so copying the same text again still counts.
 */
#include "SyntheticCopy.h"

#include <QCoro/QCoroTimer>

SyntheticCopy::SyntheticCopy(Keyboard& keyboard, Pasteboard& pasteboard)
    : m_keyboard(keyboard)
    , m_pasteboard(pasteboard)
{
}

QCoro::Task<SyntheticCopy::Outcome> SyntheticCopy::copy(KeyAction chord)
{
    Outcome outcome;
    const PasteboardSnapshot before = m_pasteboard.userSnapshot();
    outcome.countBefore = m_pasteboard.changeCount();
    outcome.countAfter = outcome.countBefore;
    outcome.posted = co_await m_keyboard.press(chord, kKeyHold);
    if (!outcome.posted) {
        co_return outcome;
    }
    co_await QCoro::sleepFor(kCopyWait);
    outcome.countAfter = m_pasteboard.changeCount();
    if (outcome.changed()) {
        // Read before the restore, which replaces what the application has just copied.
        outcome.text = m_pasteboard.text();
        outcome.html = m_pasteboard.html();
        m_pasteboard.restore(before);
    }
    co_return outcome;
}
