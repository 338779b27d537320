/*
 * Turns a text into key actions and sends them one at a time as a coroutine: key down, pause, key
 * up, pause. A run begins with beginTyping(), and a scope guard ends it on every way out. Before
 * each key the caller's guard may stop the run, which leaves the remaining text untyped. When
 * landing checks are available, a line break also holds back the next key until the break has been
 * awaited.
 */
#include "KeystrokeOutput.h"

#include "TypingActions.h"
#include "TypingPace.h"
#include "core/Logger.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

namespace {

// Ends the run however the typing coroutine ends, so no key stays down.
class TypingRun {
public:
    explicit TypingRun(Keyboard& keyboard)
        : m_keyboard(keyboard)
    {
    }
    ~TypingRun() { m_keyboard.endTyping(); }
    // A copy would call endTyping() a second time for the same run.
    TypingRun(const TypingRun&) = delete;
    TypingRun& operator=(const TypingRun&) = delete;

private:
    Keyboard& m_keyboard;
};

} // namespace

KeystrokeOutput::KeystrokeOutput(Keyboard& keyboard, Logger& logger, WindowSystem* windowSystem,
                                 Accessibility* accessibility)
    : m_keyboard(keyboard)
    , m_logger(logger)
    , m_windowSystem(windowSystem)
{
    // Landing checks need both services; with either one null m_landing stays empty and typing
    // relies on the pauses alone.
    if (windowSystem && accessibility) {
        m_landing.emplace(*windowSystem, accessibility, logger);
    }
}

QCoro::Task<bool> KeystrokeOutput::simulateKeyPress(QString text, bool replaceEnterWithTab, KeyGuard mayType,
                                                    std::optional<quint64> intoWindow)
{
    QLOG(m_logger, LogLevel::debug, "simulateKeyPress(text:replaceEnterWithTab:)",
         QStringLiteral("🎹 Simulating key press for text: ") + quoted(text) + QStringLiteral(" (length: ") +
             QString::number(characterCount(text)) + QStringLiteral(")"));
    if (!co_await m_keyboard.beginTyping(Keyboard::kModifierReleaseLimit)) {
        QLOG(m_logger, LogLevel::error, "simulateKeyPress(text:replaceEnterWithTab:)",
             QStringLiteral("❌ Failed to create event source"));
        co_return false;
    }
    // Created only after beginTyping() succeeded, so a failed start is not ended. As a local of
    // the coroutine it also ends the run if the coroutine is destroyed while suspended.
    const TypingRun run(m_keyboard);
    const std::shared_ptr<void> watch = m_landing ? m_landing->watch() : nullptr;
    m_keyboard.keepKeysIn(intoWindow);
    m_keyboard.setFrontApplication(frontApplication());
    const TypingActions typing = typingActions(text, replaceEnterWithTab);
    logDroppedControls(typing.droppedControls);
    // Refers into `typing`, which must therefore live until the loop is done.
    const QList<KeyAction>& actions = typing.keys;
    m_keyboard.announce(actions);
    if (const std::optional<PasteLanding::Aim> start = m_landing ? m_landing->aim() : std::nullopt) {
        // The callback holds a pointer into m_landing, so it is valid only while this object
        // lives; the starting aim is copied into it.
        m_keyboard.setCharactersTaken(
            [landing = &*m_landing, start = *start](quint64 typed) { return landing->awaitCharacters(start, typed); });
    }
    TypingPace pace;
    const auto stopped = [&] {
        QLOG(m_logger, LogLevel::debug, "simulateKeyPress(text:replaceEnterWithTab:)",
             QStringLiteral("⏹️ Key press simulation stopped before the end of the text chunk"));
        return false;
    };
    for (const KeyAction& action : actions) {
        // Asked before the first key too, since the wait in beginTyping() may have given the focus
        // time to move.
        if (mayType && !mayType()) {
            co_return stopped();
        }
        // Taken before the key goes down, so that awaitLineBreak() gets the state from before the
        // break; empty for all other keys.
        const std::optional<PasteLanding::Aim> lineBreak =
            m_landing && isLineBreak(action) ? m_landing->aim() : std::nullopt;
        // A key the keyboard refused because the focus had just left the window is the end too,
        // and was never sent.
        if (!co_await m_keyboard.keyDown(action) && mayType && !mayType()) {
            m_keyboard.keyUp(action);
            co_return stopped();
        }
        logAction(action);
        co_await preciseDelay(pace.wait(kKeyEventDelay));
        m_keyboard.keyUp(action);
        if (lineBreak) {
            co_await m_landing->awaitLineBreak(*lineBreak);
        }
        // For "ab" and a line break the delays handed to the pace are 2+10, 2+10 and 2+20, 46 ms
        // in all, plus the wait for the break.
        co_await preciseDelay(pace.wait(action.isCharacter() ? kCharacterDelay : kSpecialTokenDelay));
    }
    QLOG(m_logger, LogLevel::debug, "simulateKeyPress(text:replaceEnterWithTab:)",
         QStringLiteral("✅ Completed key press simulation for text chunk"));
    co_return true;
}

// The application of the window with the focus, which the keys go to; none when it cannot be told.
std::optional<QString> KeystrokeOutput::frontApplication()
{
    const std::optional<FocusedWindow> focused = m_windowSystem ? m_windowSystem->focusedWindow() : std::nullopt;
    return focused ? focused->application.bundleIdentifier : std::nullopt;
}

// The key a line break of the text is typed with; a Return token stands for the key itself
// (sending a message, confirming a field), which inserts nothing.
bool KeystrokeOutput::isLineBreak(const KeyAction& action)
{
    // The modifiers must be exactly Shift; Return with none, or with a further one, is not a line
    // break.
    return !action.isCharacter() && action.key == Qt::Key_Return && action.modifiers == Qt::ShiftModifier;
}

QString KeystrokeOutput::quoted(const QString& text)
{
    QString escaped = text;
    // The backslash goes first: done later, it would double the backslashes that the other
    // replacements insert, and a newline would come out as two backslashes and an n.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"));
    return u'"' + escaped + u'"';
}

void KeystrokeOutput::logDroppedControls(const QString& controls)
{
    if (controls.isEmpty()) {
        return;
    }
    QStringList codes;
    for (const QChar c : controls) {
        // Pads to four hex digits, so an escape character (27) is logged as U+001B.
        codes << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    QLOG(m_logger, LogLevel::debug, "simulateKeyPress(text:replaceEnterWithTab:)",
         QStringLiteral("🚫 Control characters left untyped: ") + codes.join(u' '));
}

void KeystrokeOutput::logAction(const KeyAction& action)
{
    QString message;
    if (action.isCharacter()) {
        message = QStringLiteral("🔤 Sending character: ") + quoted(action.text);
    } else if (action.key == Qt::Key_Return) {
        message = action.modifiers & Qt::ShiftModifier ? QStringLiteral("🔤 Sending shift+return key")
                                                       : QStringLiteral("🔤 Sending return key");
    } else {
        // Any named key other than Return is logged as a tab, so a new kind of key needs its own
        // branch.
        message = action.modifiers & Qt::ShiftModifier ? QStringLiteral("🔤 Sending shift+tab key")
                                                       : QStringLiteral("🔤 Sending tab key");
    }
    QLOG(m_logger, LogLevel::debug, "simulateKeyPress(text:replaceEnterWithTab:)", message);
}
