#pragma once

#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <optional>

// The copy command sent to the front application, after which the clipboard gets back everything
// it held before, in every format: the user's images and rich text survive the copy.
class SyntheticCopy {
public:
    struct Outcome {
        bool posted = false; // false: the keys could not be sent, nothing was copied
        long countBefore = 0;
        long countAfter = 0;
        // What the copy put on the clipboard (empty when it changed nothing).
        std::optional<QString> text;
        PasteboardSnapshot content;

        bool changed() const { return countAfter != countBefore; }
    };

    SyntheticCopy(Keyboard& keyboard, Pasteboard& pasteboard);

    // Control+C, or Control+Shift+C in a terminal (where Control+C interrupts the running
    // program), once the user has let go of the shortcut's modifiers; then the application's
    // time to copy.
    QCoro::Task<Outcome> copy(bool inTerminal);

    static constexpr std::chrono::milliseconds kCopyWait{300};
    static constexpr std::chrono::milliseconds kKeyHold{20};

private:
    Keyboard& m_keyboard;
    Pasteboard& m_pasteboard;
};
