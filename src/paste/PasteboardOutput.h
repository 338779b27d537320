#pragma once

#include "KeystrokeOutput.h"
#include "PasteChordFetch.h"
#include "PasteLanding.h"

#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class Accessibility;
class Logger;
class WindowSystem;

// Pastes generated text and images into the front application through the pasteboard, then
// gives the user's own pasteboard contents back.
//
// A burst of pastes takes one snapshot: a paste while the restore is pending keeps the snapshot
// and moves the restore back. The restore happens only while the pasteboard still holds what we
// wrote; something the user copied in the meantime stays. A paste returns only once the
// application behind the paste key has fetched its write and the paste has landed there
// (PasteLanding), so neither the next key nor a later paste nor the restore overtakes it. An application
// that sees the pasteboard change while it reads a paste drops the paste (Chromium asks dozens of times per
// paste), so the next paste's write waits until it has stopped asking (kWriteQuiet). Another
// window taking the focus meanwhile stops the paste and gives the user's contents back at once. An application that has
// not fetched within the fetch limit fails the paste; the restore then waits on for its fetch (for at most
// kLateFetchLimit), or a late fetch would paste the user's own contents. For the same reason the restore waits
// while the application keeps asking for the paste (at most kLateFetchLimit too). One paste runs at a time: a paste
// asked for while another is under way (its chord held, its write not fetched yet, or waiting for the user to let go of
// a modifier) waits for it, in the order asked. Pasted content is never logged, only its length. A paste whose object
// goes away stops and fails.
//
// A terminal that takes no paste chord (see KeyAction::pasteChord) gets the text typed instead
// and no image: the chord would reach the program running in it.
class PasteboardOutput : public QObject {
    Q_OBJECT
public:
    // With `accessibility`, a paste also waits for applications that report their text insertions
    // to show it (see PasteLanding).
    PasteboardOutput(Pasteboard& pasteboard, Keyboard& keyboard, WindowSystem& windowSystem, Logger& logger,
                     Accessibility* accessibility = nullptr);

    ~PasteboardOutput() override;

    static constexpr std::chrono::milliseconds kTextRestoreDelay{300};
    static constexpr std::chrono::milliseconds kImageRestoreDelay{100};
    // Between the key down and the key up of the paste chord.
    static constexpr std::chrono::milliseconds kPasteKeyDelay{1};
    // How long the restore waits for a fetch that did not come within the fetch limit, or for an
    // application that keeps asking for the paste.
    static constexpr std::chrono::milliseconds kLateFetchLimit{30000};
    // An application that asked for the paste this recently is still reading it: the restore
    // and the wait for its landing hold on.
    static constexpr std::chrono::milliseconds kReadingQuiet{500};
    // The next paste's write waits until the application has not asked for the last one for this
    // long; a busy machine spaces its asks out, but each wait here slows a burst of pastes.
    static constexpr std::chrono::milliseconds kWriteQuiet{150};

    // How long the application behind the chord may take to fetch (kPasteFetchLimit unless set).
    void setFetchLimit(std::chrono::milliseconds limit) { m_fetchLimit = limit; }

    // Writes the text (as HTML and plain text when it holds a tag, else as plain text) and presses the paste
    // chord; returns once the chord is posted and the write fetched. False when nothing was pasted: the pasteboard
    // refused the content, the chord could not be posted (no way to post keys here, or the user
    // kept a modifier held), or the application did not fetch the write in time. The caller must
    // not count that as a paste, nor type on. Into a terminal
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

    // A paste is about to start (its shortcut is down): the user's contents are read from now on,
    // in the background and whole, however large, so the first paste finds them read or waits
    // for them. Contents copied meanwhile are read again. The applications' text insertions are
    // followed from now on too, until the paste ends or kPreparedWatchLimit passes without it.
    void prepareSnapshot();
    // The paste stops (its window lost the focus): the user's contents come back now rather than
    // after the restore delay. A paste under way gives them back itself once its chord is through.
    void giveBackNow();
    // The paste ended: contents read ahead and never needed are let go, and insertions are no
    // longer followed for it.
    void dropPreparedSnapshot();
    // How long insertions are followed after prepareSnapshot() for a paste that never ends (the
    // shortcut turned out a long press); each paste and typing run follows them itself meanwhile.
    static constexpr std::chrono::milliseconds kPreparedWatchLimit{30000};

private:
    QCoro::Task<bool> beginPaste();
    QCoro::Task<PasteboardSnapshot> usersContents();
    void endPaste();
    bool holdsOurWrite();
    std::optional<KeyAction> frontPasteChord();
    QCoro::Task<bool> typeInstead(QString text, std::optional<quint64> intoWindow);
    QCoro::Task<bool> pressPasteChord(KeyAction chord, std::chrono::milliseconds restoreDelay,
                                      std::optional<quint64> intoWindow, QString pastedText);
    bool hasFocus(quint64 window);
    void noteWrite();
    void failWrite(const QString& message);
    void restorePasteboard();

    Pasteboard& m_pasteboard;
    Keyboard& m_keyboard;
    WindowSystem& m_windowSystem;
    Logger& m_logger;
    KeystrokeOutput m_typing;
    PasteLanding m_landing;
    // The user's contents from before the burst, while a restore is due.
    std::optional<PasteboardSnapshot> m_snapshot;
    // The user's contents being read ahead of a burst, with the change count when that began.
    struct PreparedSnapshot {
        long changeCount = -1;
        QFuture<PasteboardSnapshot> contents;
    };
    std::optional<PreparedSnapshot> m_prepared;
    // The change count right after our last write.
    long m_writtenChangeCount = -1;
    std::chrono::milliseconds m_fetchLimit = kPasteFetchLimit;
    // Since when the restore waits for a chord's fetch that did not come in time.
    std::optional<QElapsedTimer> m_unfetchedSince;
    // The window the last chord went to, and since when the restore waits for its application,
    // which still reads the paste.
    std::optional<quint64> m_pastedInto;
    std::optional<QElapsedTimer> m_readSince;
    // Pastes take turns: each waits until the current turn is its own.
    quint64 m_nextTurn = 0;
    quint64 m_currentTurn = 0;
    QTimer m_restoreTimer;
    std::shared_ptr<void> m_preparedWatch;
    QTimer m_preparedWatchLapse;
};
