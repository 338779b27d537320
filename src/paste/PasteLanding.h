#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class Accessibility;
class Logger;
class WindowSystem;

// Tells when a paste the application behind the chord has fetched is in its document. Many
// applications insert what they fetched only after their own asynchronous read (GTK 4, terminals
// that show a pasted line once their program has echoed it), so a key sent right after the fetch
// would land before the paste. Two signs together tell it, each where the application gives it:
// - the application has handled every event that came before (a round trip through its event
//   queue), which is all it takes for those that insert while handling the fetch;
// - for one that reports its text insertions over the accessibility bus, the insertion of the
//   pasted text.
// The wait is bounded; the focus leaving the window ends it at once.
class PasteLanding {
public:
    PasteLanding(WindowSystem& windowSystem, Accessibility* accessibility, Logger& logger);

    // How long a paste may take to show up after its fetch before the next key goes anyway.
    static constexpr std::chrono::milliseconds kLandingLimit{2000};

    // Where a chord is about to go, and what its application has reported so far.
    struct Aim {
        quint64 window = 0;
        qint64 process = 0;
        quint64 insertionsBefore = 0;
    };
    // Taken right before the chord: the window with the focus; absent when none can be told.
    std::optional<Aim> aim();

    // Returns once the paste of `text` (empty for an image) has landed, or the limit ran out
    // (logged). False when the focus left the window meanwhile: nothing more may go to it.
    QCoro::Task<bool> awaitLanding(Aim aim, QString text);

    // Whether an insertion the application reported is the start of the pasted text, rather than
    // a key typed before it.
    static bool startsPaste(const QString& inserted, const QString& pasted);

private:
    static bool hasFocus(WindowSystem& windowSystem, quint64 window);
    static bool insertionShowsPaste(Accessibility& accessibility, const Aim& aim, const QString& text);

    WindowSystem& m_windowSystem;
    Accessibility* m_accessibility;
    Logger& m_logger;
};
