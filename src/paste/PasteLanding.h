#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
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
//
// A typed line break is waited for the same way: LibreOffice, when it falls behind, inserts a line
// break after the letters typed after it (it buffers typed letters while more keys wait, and runs
// the break apart from them), and nothing but its report of the break tells that it is in.
class PasteLanding {
public:
    PasteLanding(WindowSystem& windowSystem, Accessibility* accessibility, Logger& logger);

    // How long a paste may take to show up after its fetch before the next key goes anyway.
    static constexpr std::chrono::milliseconds kLandingLimit{2000};
    // How long a typed line break may take to be reported before the next key goes anyway; a
    // LibreOffice with every core busy reported its breaks up to ~500 ms after their key.
    static constexpr std::chrono::milliseconds kLineBreakLimit{2000};

    // Where a chord or key is about to go, and what its application has reported so far.
    struct Aim {
        quint64 window = 0;
        qint64 process = 0;
        quint64 insertionsBefore = 0;
        quint64 lineBreaksBefore = 0;
        quint64 charactersBefore = 0;
    };
    // Taken right before the chord: the window with the focus; absent when none can be told.
    std::optional<Aim> aim();

    // Has the applications report their insertions while the result lives (nothing without
    // accessibility). The reports start a moment later, so it is taken before the keys it is for.
    std::shared_ptr<void> watch();

    // Returns once the application aimed at has reported `typed` UTF-16 units since `aim` was
    // taken, or the limit ran out (logged), or the focus left the window: a character that
    // LibreOffice inserts at once (one beyond the 16-bit range) must not overtake the keys before
    // it, which it may still hold. A process that never reported any insertion lets the limit run
    // out once, as for line breaks.
    QCoro::Task<> awaitCharacters(Aim aim, quint64 typed);
    // Returns once the application aimed at has reported the line break typed after `aim` was
    // taken, or the limit ran out (logged), or the focus left the window. Where no report of a line
    // break ever came from it (terminals and Qt applications report none), the limit runs out once;
    // later breaks into that process go on at once, until it reports one. A process without an
    // accessibility tree is not waited for at all.
    QCoro::Task<> awaitLineBreak(Aim aim);

    // Returns once the paste of `text` (empty for an image) has landed, or the limit ran out
    // (logged). False when the focus left the window meanwhile: nothing more may go to it. While
    // `stillReading` tells that the application keeps asking for the paste, the limit waits on, up
    // to kReadingLimit: it has not inserted the paste yet, and a key or a write sent now would
    // overtake it or take its place.
    QCoro::Task<bool> awaitLanding(Aim aim, QString text, std::function<bool()> stillReading);
    static constexpr std::chrono::milliseconds kReadingLimit{10000};

    // Whether an insertion the application reported is the start of the pasted text, rather than
    // a key typed before it.
    static bool startsPaste(const QString& inserted, const QString& pasted);

private:
    static QCoro::Task<bool> reportsNothing(Accessibility& accessibility, qint64 process,
                                            std::shared_ptr<QSet<qint64>> silent);
    static QCoro::Task<bool> awaitReport(WindowSystem& windowSystem, quint64 window, Logger& logger, QString what,
                                         std::function<bool()> reported);
    static bool hasFocus(WindowSystem& windowSystem, quint64 window);
    static bool insertionShowsPaste(Accessibility& accessibility, const Aim& aim, const QString& text);

    WindowSystem& m_windowSystem;
    Accessibility* m_accessibility;
    Logger& m_logger;
    // The processes that let a line break's limit run out without reporting one; shared with the
    // waits, which may outlive this object.
    std::shared_ptr<QSet<qint64>> m_silentOnLineBreaks = std::make_shared<QSet<qint64>>();
};
