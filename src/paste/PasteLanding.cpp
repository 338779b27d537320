#include "PasteLanding.h"

#include "core/Logger.h"
#include "platform/Accessibility.h"
#include "platform/AccessibleElement.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kLandingPollInterval{5};
// A typed key inserts one character at a time; an insertion this long that the paste starts with
// is the paste's.
constexpr qsizetype kTellingPrefix = 3;
// How long the question whether a process has an accessibility tree at all may take.
constexpr std::chrono::milliseconds kTreeQuestionLimit{300};

} // namespace

PasteLanding::PasteLanding(WindowSystem& windowSystem, Accessibility* accessibility, Logger& logger)
    : m_windowSystem(windowSystem)
    , m_accessibility(accessibility)
    , m_logger(logger)
{
}

std::shared_ptr<void> PasteLanding::watch()
{
    return m_accessibility ? m_accessibility->watchTextInsertions() : nullptr;
}

std::optional<PasteLanding::Aim> PasteLanding::aim()
{
    const std::optional<FocusedWindow> focused = m_windowSystem.focusedWindow();
    if (!focused) {
        return std::nullopt;
    }
    Aim aim{focused->id, focused->application.processIdentifier, 0, 0, 0};
    if (m_accessibility && aim.process > 0) {
        const Accessibility::TextInsertions insertions = m_accessibility->textInsertions(aim.process);
        aim.insertionsBefore = insertions.count;
        aim.lineBreaksBefore = insertions.lineBreaks;
        aim.charactersBefore = insertions.characters;
    }
    return aim;
}

// Reads only what outlives this object, as awaitLanding() does.
QCoro::Task<> PasteLanding::awaitCharacters(Aim aim, quint64 typed)
{
    if (!m_accessibility || aim.process <= 0) {
        co_return;
    }
    Accessibility& accessibility = *m_accessibility;
    const std::shared_ptr<QSet<qint64>> silent = m_silentOnLineBreaks;
    if (silent->contains(aim.process) && accessibility.textInsertions(aim.process).count == 0) {
        co_return;
    }
    if (co_await reportsNothing(accessibility, aim.process, silent)) {
        co_return;
    }
    const bool reported = co_await awaitReport(
        m_windowSystem, aim.window, m_logger, QStringLiteral("the typed text"), [&accessibility, aim, typed] {
            return accessibility.textInsertions(aim.process).characters >= aim.charactersBefore + typed;
        });
    if (!reported && accessibility.textInsertions(aim.process).count == 0) {
        silent->insert(aim.process);
    }
}

// Reads only what outlives this object, as awaitLanding() does.
QCoro::Task<> PasteLanding::awaitLineBreak(Aim aim)
{
    if (!m_accessibility || aim.process <= 0) {
        co_return;
    }
    Accessibility& accessibility = *m_accessibility;
    const std::shared_ptr<QSet<qint64>> silent = m_silentOnLineBreaks;
    if (aim.lineBreaksBefore == 0 && silent->contains(aim.process)) {
        co_return;
    }
    if (co_await reportsNothing(accessibility, aim.process, silent)) {
        co_return;
    }
    const bool reported = co_await awaitReport(
        m_windowSystem, aim.window, m_logger, QStringLiteral("the typed line break"),
        [&accessibility, aim] { return accessibility.textInsertions(aim.process).lineBreaks != aim.lineBreaksBefore; });
    if (reported) {
        silent->remove(aim.process);
    } else if (aim.lineBreaksBefore == 0) {
        silent->insert(aim.process);
    }
}

// A process that has reported no insertion yet may have no accessibility tree at all (terminals
// of the X toolkit): its reports would never come, and every first line break into each of its
// windows would cost the whole limit. Such a process is known silent from then on.
QCoro::Task<bool> PasteLanding::reportsNothing(Accessibility& accessibility, qint64 process,
                                               std::shared_ptr<QSet<qint64>> silent)
{
    if (silent->contains(process) || accessibility.textInsertions(process).count > 0) {
        co_return false;
    }
    const QDeadlineTimer deadline(kTreeQuestionLimit);
    const bool hasTree = co_await accessibility.read(deadline, [&accessibility, process] {
        return !std::holds_alternative<AccessibleError>(
            accessibility.applicationElement(process)->attribute(AccessibleAttribute::role));
    });
    // A question the reader could not answer in time tells nothing.
    if (hasTree || deadline.hasExpired()) {
        co_return false;
    }
    silent->insert(process);
    co_return true;
}

// Polls until `reported` holds (true), the focus leaves the window (true: nothing more goes there
// anyway) or kLineBreakLimit runs out (false, logged).
QCoro::Task<bool> PasteLanding::awaitReport(WindowSystem& windowSystem, quint64 window, Logger& logger, QString what,
                                            std::function<bool()> reported)
{
    const QDeadlineTimer deadline(kLineBreakLimit);
    while (!reported()) {
        if (!hasFocus(windowSystem, window)) {
            co_return true;
        }
        if (deadline.hasExpired()) {
            QLOG(logger, LogLevel::warning, "awaitReport(_:)",
                 QStringLiteral("⚠️ The application did not report %1 within %2 ms; going on")
                     .arg(what)
                     .arg(kLineBreakLimit.count()));
            co_return false;
        }
        co_await preciseDelay(kLandingPollInterval);
    }
    co_return true;
}

// Reads only what outlives this object: the output that owns it may go away during the wait.
QCoro::Task<bool> PasteLanding::awaitLanding(Aim aim, QString text, std::function<bool()> stillReading)
{
    WindowSystem& windowSystem = m_windowSystem;
    Accessibility* accessibility = m_accessibility;
    Logger& logger = m_logger;
    QElapsedTimer waited;
    waited.start();
    const WindowSystem::EventQueueAnswer queue = co_await windowSystem.waitForEventsHandled(aim.window, kLandingLimit);
    if (queue == WindowSystem::EventQueueAnswer::openedWindow) {
        QLOG(logger, LogLevel::warning, "awaitLanding(_:)",
             QStringLiteral("⚠️ The application opened a window during the paste; nothing more goes to it"));
        co_return false;
    }
    // Only an application that has reported insertions before is waited for: one that reports
    // none would hold every paste for the whole limit.
    const bool reportsInsertions = accessibility && aim.insertionsBefore > 0 && !text.isEmpty();
    while (reportsInsertions && !insertionShowsPaste(*accessibility, aim, text)) {
        if (!hasFocus(windowSystem, aim.window)) {
            break;
        }
        // An application that still asks for the paste has not inserted it yet, however slowly.
        const qint64 elapsed = waited.elapsed();
        if (elapsed >= kLandingLimit.count() && (elapsed >= kReadingLimit.count() || !stillReading())) {
            QLOG(logger, LogLevel::warning, "awaitLanding(_:)",
                 QStringLiteral("⚠️ The application did not report the pasted text within %1 ms; going on")
                     .arg(elapsed));
            break;
        }
        co_await preciseDelay(kLandingPollInterval);
    }
    if (!hasFocus(windowSystem, aim.window)) {
        QLOG(logger, LogLevel::warning, "awaitLanding(_:)",
             QStringLiteral("⚠️ Another window took the focus during the paste; nothing more goes to it"));
        co_return false;
    }
    co_return true;
}

bool PasteLanding::startsPaste(const QString& inserted, const QString& pasted)
{
    const qsizetype length = std::min({inserted.size(), pasted.size(), kTellingPrefix});
    if (length == 0 || (length < kTellingPrefix && inserted.size() < pasted.size())) {
        return false;
    }
    return QStringView(inserted).left(length) == QStringView(pasted).left(length);
}

bool PasteLanding::insertionShowsPaste(Accessibility& accessibility, const Aim& aim, const QString& text)
{
    const Accessibility::TextInsertions insertions = accessibility.textInsertions(aim.process);
    const quint64 fresh = insertions.count - aim.insertionsBefore;
    const qsizetype from = std::max<qsizetype>(0, insertions.recent.size() - qsizetype(fresh));
    for (qsizetype at = from; at < insertions.recent.size(); ++at) {
        if (startsPaste(insertions.recent.at(at), text)) {
            return true;
        }
    }
    return false;
}

bool PasteLanding::hasFocus(WindowSystem& windowSystem, quint64 window)
{
    const std::optional<FocusedWindow> focused = windowSystem.focusedWindow();
    return focused && focused->id == window;
}
