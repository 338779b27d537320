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
        // The text and the HTML the copy put on the clipboard (absent when it changed nothing).
        // Its other formats are never read: a spreadsheet renders each one on request.
        std::optional<QString> text;
        std::optional<QString> html;

        bool changed() const { return countAfter != countBefore; }
    };

    SyntheticCopy(Keyboard& keyboard, Pasteboard& pasteboard);

    // The application's copy chord (KeyAction::copyChord), once the user has let go of the
    // shortcut's modifiers; then the application's time to copy.
    QCoro::Task<Outcome> copy(KeyAction chord);

    static constexpr std::chrono::milliseconds kCopyWait{300};
    static constexpr std::chrono::milliseconds kKeyHold{20};

private:
    Keyboard& m_keyboard;
    Pasteboard& m_pasteboard;
};
