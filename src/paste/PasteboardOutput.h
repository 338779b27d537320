#pragma once

#include "KeystrokeOutput.h"

#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class Logger;
class WindowSystem;

// Pastes generated text and images into the front application through the pasteboard, then
// gives the user's own pasteboard contents back.
//
// A burst of pastes takes one snapshot: a paste while the restore is pending keeps the snapshot
// and moves the restore back. The restore happens only while the pasteboard still holds what we
// wrote; something the user copied in the meantime stays. A paste returns only once the
// application behind the paste key has fetched its write (for at most kPasteFetchLimit), so
// neither the next key nor a later paste nor the restore overtakes it. One paste runs at a time:
// a paste asked for while another is under way (its chord held, its write not fetched yet, or
// waiting for the user to let go of a modifier) waits for it, in the order asked. Pasted content
// is never logged, only its length. A paste whose object goes away stops and fails.
//
// A terminal that takes no paste chord (see KeyAction::pasteChord) gets the text typed instead
// and no image: the chord would reach the program running in it.
class PasteboardOutput : public QObject {
    Q_OBJECT
public:
    PasteboardOutput(Pasteboard& pasteboard, Keyboard& keyboard, WindowSystem& windowSystem, Logger& logger);

    ~PasteboardOutput() override;

    static constexpr std::chrono::milliseconds kTextRestoreDelay{300};
    static constexpr std::chrono::milliseconds kImageRestoreDelay{100};
    // Between the key down and the key up of the paste chord.
    static constexpr std::chrono::milliseconds kPasteKeyDelay{1};

    // Writes the text (as HTML and plain text when it holds a tag, else as plain text) and presses the paste
    // chord; returns once the chord is posted and the write fetched. False when nothing was pasted: the pasteboard
    // refused the content, or the chord could not be posted (no way to post keys here, or the
    // user kept a modifier held). The caller must not count that as a paste. Into a terminal
    // without a paste chord the text is typed, and returns once it is.
    //
    // With `intoWindow`, the chord is posted only while that window has the keyboard focus, looked
    // at after the wait for the user's modifiers; when another window has it, nothing is pasted.
    QCoro::Task<bool> pasteText(QString text, std::optional<quint64> intoWindow = std::nullopt);
    // The same for an image given as base64 text; text that is not strict base64 of an image, or
    // a front application without a paste chord, is logged, fails, and leaves the pasteboard as it
    // was.
    QCoro::Task<bool> pasteImage(QString base64, std::optional<quint64> intoWindow = std::nullopt);

    bool isRestorePending() const { return m_snapshot.has_value(); }

private:
    QCoro::Task<bool> beginPaste();
    void endPaste();
    bool holdsOurWrite();
    std::optional<KeyAction> frontPasteChord();
    QCoro::Task<bool> typeInstead(QString text, std::optional<quint64> intoWindow);
    QCoro::Task<bool> pressPasteChord(KeyAction chord, std::chrono::milliseconds restoreDelay,
                                      std::optional<quint64> intoWindow);
    bool hasFocus(quint64 window);
    void noteWrite();
    void failWrite(const QString& message);
    void restorePasteboard();

    Pasteboard& m_pasteboard;
    Keyboard& m_keyboard;
    WindowSystem& m_windowSystem;
    Logger& m_logger;
    KeystrokeOutput m_typing;
    // The user's contents from before the burst, while a restore is due.
    std::optional<PasteboardSnapshot> m_snapshot;
    // The change count right after our last write.
    long m_writtenChangeCount = -1;
    // Pastes take turns: each waits until the current turn is its own.
    quint64 m_nextTurn = 0;
    quint64 m_currentTurn = 0;
    QTimer m_restoreTimer;
};
