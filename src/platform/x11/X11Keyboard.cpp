#include "X11Keyboard.h"

#include "X11Connection.h"
#include "X11GlobalHotkeys.h"
#include "core/Logger.h"
#include "platform/PreciseDelay.h"

#include <QElapsedTimer>

#include "X11KeyMap.h"
#include "core/RootOwned.h"
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr std::chrono::milliseconds kModifierPollInterval{10};
// Modifiers that turn typed characters into shortcuts; Caps Lock and Num Lock are states, not held keys.
constexpr unsigned kShortcutModifiers = ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// A failed request on our connection (a key the server refuses to remap) must not end the process.
int logXError(Display*, XErrorEvent* event)
{
    QLOG(Logger::shared(), LogLevel::warning, "logXError(_:_:)",
         QStringLiteral("X error %1 on request %2").arg(event->error_code).arg(event->request_code));
    return 0;
}

KeySym keysymOfNamedKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + (key - Qt::Key_A);
    }
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Tab:
        return XK_Tab;
    default:
        return NoSymbol;
    }
}

} // namespace

Keyboard& Keyboard::shared()
{
    return RootOwned<Keyboard>::shared();
}

X11Keyboard::X11Keyboard()
{
    m_returnBorrowedKeys.setSingleShot(true);
    m_returnBorrowedKeys.setInterval(kBorrowedKeyGrace);
    connect(&m_returnBorrowedKeys, &QTimer::timeout, this, &X11Keyboard::returnBorrowedKeys);
    if (X11Connection::isWaylandSession()) {
        QLOG(Logger::shared(), LogLevel::warning, "X11Keyboard()",
             QStringLiteral("Wayland session: key events cannot reach other applications"));
        return;
    }
    m_display = XOpenDisplay(X11Connection::sessionDisplayName().constData());
    int event = 0, error = 0, major = 0, minor = 0;
    int xkbOpcode = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!m_display || !XTestQueryExtension(m_display, &event, &error, &major, &minor) ||
        !XkbQueryExtension(m_display, &xkbOpcode, &event, &error, &xkbMajor, &xkbMinor)) {
        QLOG(Logger::shared(), LogLevel::warning, "X11Keyboard()",
             QStringLiteral("No X display with the XTEST and XKEYBOARD extensions: cannot post key events"));
        return;
    }
    XSetErrorHandler(logXError);
    m_keyMap = std::make_unique<X11KeyMap>(m_display, kSpareKeyReuse);
}

X11Keyboard::~X11Keyboard()
{
    if (m_keyMap) {
        endTyping();
        m_keyMap.reset();
    }
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

QCoro::Task<bool> X11Keyboard::beginTyping(std::chrono::milliseconds limit)
{
    m_keptIn.reset();
    if (!isAvailable()) {
        co_return false;
    }
    m_returnBorrowedKeys.stop();
    QElapsedTimer waited;
    waited.start();
    XkbStateRec state;
    while (modifiersHeld(state)) {
        if (std::chrono::milliseconds(waited.elapsed()) >= limit) {
            QLOG(Logger::shared(), LogLevel::warning, "beginTyping(limit:)",
                 QStringLiteral("Modifier keys still held after %1 ms; nothing typed").arg(limit.count()));
            scheduleReturnOfBorrowedKeys();
            co_return false;
        }
        co_await preciseDelay(kModifierPollInterval);
        if (!isAvailable()) {
            co_return false;
        }
    }
    // The shortcut that started this run may still hold the keyboard until it reads the
    // releases we have just seen; keys posted before it lets go would reach the hold.
    X11GlobalHotkeys::releaseKeyboardsLetGo();
    if (!m_keyMap->refresh(state)) {
        scheduleReturnOfBorrowedKeys();
        co_return false;
    }
    co_return true;
}

void X11Keyboard::announce(const QList<KeyAction>& actions)
{
    m_announced = actions;
    m_announcedStarts.clear();
    m_announcedCodePoints.clear();
    m_nextAnnounced = 0;
    for (const KeyAction& action : actions) {
        m_announcedStarts.append(m_announcedCodePoints.size());
        if (action.isCharacter()) {
            for (uint codePoint : action.text.toUcs4()) {
                m_announcedCodePoints.append(codePoint);
            }
        }
    }
}

QCoro::Task<bool> X11Keyboard::keyDown(KeyAction action)
{
    if (!isAvailable()) {
        co_return false;
    }
    HeldAction held{action, {}};
    bool posted = true;
    if (action.isCharacter()) {
        const qsizetype length = action.text.toUcs4().size();
        const QList<char32_t> ahead = codePointsFrom(action);
        for (qsizetype i = 0; i < length && posted; ++i) {
            if (!co_await letKeysBeforeLand(ahead[i])) {
                co_return false;
            }
            posted = co_await typeCodePoint(ahead[i], ahead.mid(i + 1), i == length - 1, held.keys);
            m_typedUnits += ahead[i] > 0xffff ? 2 : 1;
            m_codePointPause.typed(ahead[i], CodePointPause::Clock::now());
        }
    } else {
        const std::optional<KeyCode> keycode = m_keyMap->keycodeOf(keysymOfNamedKey(action.key));
        posted = keycode && pressWhereKept([&] {
                     if (!pressModifiers(action.modifiers, held.keys)) {
                         return false;
                     }
                     pressKey(*keycode, held.keys);
                     return true;
                 });
    }
    XFlush(m_display);
    m_held.append(held);
    co_return posted && !held.keys.isEmpty();
}

bool X11Keyboard::keyUp(const KeyAction& action)
{
    for (qsizetype i = m_held.size() - 1; i >= 0; --i) {
        if (m_held[i].action == action) {
            release(m_held.takeAt(i).keys);
            XFlush(m_display);
            return true;
        }
    }
    return false;
}

void X11Keyboard::endTyping()
{
    m_keptIn.reset();
    m_codePointPause = CodePointPause();
    m_typedUnits = 0;
    m_charactersTaken = nullptr;
    announce({});
    while (!m_held.isEmpty()) {
        release(m_held.takeLast().keys);
    }
    if (!isAvailable()) {
        return;
    }
    XSync(m_display, False);
    scheduleReturnOfBorrowedKeys();
}

// A run that did not start gets no endTyping(), so its failure schedules the return too.
void X11Keyboard::scheduleReturnOfBorrowedKeys()
{
    if (m_keyMap->hasBorrowedKeys()) {
        m_returnBorrowedKeys.start();
    }
}

bool X11Keyboard::pressModifiers(Qt::KeyboardModifiers modifiers, QList<KeyCode>& pressed)
{
    const std::pair<Qt::KeyboardModifier, KeySym> keys[] = {
        {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}, {Qt::ShiftModifier, XK_Shift_L}};
    for (const auto& [modifier, keysym] : keys) {
        if (!(modifiers & modifier)) {
            continue;
        }
        const std::optional<KeyCode> keycode = m_keyMap->keycodeOf(keysym);
        if (!keycode) {
            return false;
        }
        pressKey(*keycode, pressed);
    }
    return true;
}

bool X11Keyboard::pressPlacement(const KeyPlacement& placement, QList<KeyCode>& pressed)
{
    if (placement.withShift && !pressModifiers(Qt::ShiftModifier, pressed)) {
        return false;
    }
    if (placement.withLevel3) {
        const std::optional<KeyCode> level3 = m_keyMap->keycodeOf(XK_ISO_Level3_Shift);
        if (!level3) {
            return false;
        }
        pressKey(*level3, pressed);
    }
    pressKey(placement.keycode, pressed);
    return true;
}

// With the server held, no other client (the window manager answering a click) can move the
// focus between the check and the keys; the round trip before letting go makes sure the server
// has delivered the keys by then. Nothing here may wait on the event loop: the toolkit's own
// connection is held too.
bool X11Keyboard::pressWhereKept(const std::function<bool()>& press)
{
    if (!m_keptIn) {
        return press();
    }
    // Let go however the press ends, a throw included: a server left held freezes every other
    // application on the desktop.
    class ServerHold {
    public:
        explicit ServerHold(Display* display)
            : m_display(display)
        {
            XGrabServer(m_display);
        }
        ~ServerHold()
        {
            XSync(m_display, False);
            XUngrabServer(m_display);
            XFlush(m_display);
        }
        ServerHold(const ServerHold&) = delete;
        ServerHold& operator=(const ServerHold&) = delete;

    private:
        Display* m_display;
    };
    const ServerHold hold(m_display);
    return focusIsInKeptWindow() && press();
}

// The focus is in the window when it is the window or one inside it. A focus that follows the
// pointer cannot be told apart here, and counts.
bool X11Keyboard::focusIsInKeptWindow()
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    if (focus == PointerRoot) {
        return true;
    }
    constexpr int kDepthLimit = 64;
    for (int depth = 0; depth < kDepthLimit && focus != None; ++depth) {
        if (focus == Window(*m_keptIn)) {
            return true;
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, focus, &root, &parent, &children, &count)) {
            return false;
        }
        XFree(children);
        if (parent == root) {
            return false;
        }
        focus = parent;
    }
    return false;
}

// The code points of `action` followed by those of the announced actions after it, as far as
// spare keys are lent ahead. Actions are expected in the announced order; one typed out of turn
// gets no look-ahead.
QList<char32_t> X11Keyboard::codePointsFrom(const KeyAction& action)
{
    const qsizetype position = m_announced.indexOf(action, m_nextAnnounced);
    if (position < 0) {
        QList<char32_t> own;
        for (uint codePoint : action.text.toUcs4()) {
            own.append(codePoint);
        }
        return own;
    }
    m_nextAnnounced = position + 1;
    const qsizetype start = m_announcedStarts[position];
    const qsizetype own =
        (position + 1 < m_announcedStarts.size() ? m_announcedStarts[position + 1] : m_announcedCodePoints.size()) -
        start;
    return m_announcedCodePoints.mid(start, own + kLookAhead);
}

// The last code point of a character stays down until keyUp(); the ones before it (the parts of
// a combined emoji, a base letter before its accent) are pressed and let go at once.
QCoro::Task<bool> X11Keyboard::typeCodePoint(char32_t codePoint, QList<char32_t> upcoming, bool holdDown,
                                             QList<KeyCode>& pressed)
{
    const std::optional<KeyPlacement> placement = co_await placeCharacter(codePoint, std::move(upcoming));
    if (!placement) {
        QLOG(Logger::shared(), LogLevel::warning, "typeCodePoint(_:holdDown:)",
             QStringLiteral("No key can type U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')));
        co_return false;
    }
    QList<KeyCode> keys;
    if (!pressWhereKept([&] { return pressPlacement(*placement, keys); })) {
        release(keys);
        co_return false;
    }
    if (holdDown) {
        pressed += keys;
    } else {
        release(keys);
    }
    co_return true;
}

// When every spare key was typed with too recently to take another character, waits until the
// first of them may; the keys typed so far are all up by then. A timer may end a little early,
// so the wait repeats until the key is free.
QCoro::Task<std::optional<KeyPlacement>> X11Keyboard::placeCharacter(char32_t codePoint, QList<char32_t> upcoming)
{
    for (;;) {
        if (std::optional<KeyPlacement> placement = m_keyMap->placeCharacter(codePoint, upcoming)) {
            co_await letMappingSettle();
            co_return isAvailable() ? placement : std::nullopt;
        }
        const std::optional<X11KeyMap::Clock::duration> wait = m_keyMap->timeUntilSpareKeyIsFree();
        if (!wait || *wait == X11KeyMap::Clock::duration::zero()) {
            co_return std::nullopt;
        }
        XFlush(m_display);
        using std::chrono::milliseconds;
        co_await preciseDelay(std::max(std::chrono::ceil<milliseconds>(*wait), milliseconds(1)));
        if (!isAvailable()) {
            co_return std::nullopt;
        }
    }
}

// Where the application in front would let `codePoint` overtake the keys before it, waits until
// they have had time to land (see CodePointPause). False when keys cannot be posted any more.
QCoro::Task<bool> X11Keyboard::letKeysBeforeLand(char32_t codePoint)
{
    const std::optional<CodePointPause::Clock::duration> left =
        m_codePointPause.waitBefore(codePoint, CodePointPause::Clock::now());
    if (!left) {
        co_return true;
    }
    XFlush(m_display);
    if (*left > CodePointPause::Clock::duration::zero()) {
        co_await preciseDelay(std::chrono::ceil<std::chrono::milliseconds>(*left));
    }
    // A busy LibreOffice takes longer than any pause: where it tells, its word decides.
    if (const CharactersTaken taken = m_charactersTaken) {
        co_await taken(m_typedUnits);
    }
    co_return isAvailable();
}

// An application translates a key with the mapping it has read, and some read a change a while
// after its notice came (Chromium types nothing for a key whose new symbol it has not read yet).
QCoro::Task<> X11Keyboard::letMappingSettle()
{
    const std::optional<X11KeyMap::Clock::time_point> changed = m_keyMap->lastChange();
    if (!changed) {
        co_return;
    }
    const X11KeyMap::Clock::duration left = *changed + kMappingSettle - X11KeyMap::Clock::now();
    if (left > X11KeyMap::Clock::duration::zero()) {
        XFlush(m_display);
        co_await preciseDelay(std::chrono::ceil<std::chrono::milliseconds>(left));
    }
}

void X11Keyboard::pressKey(KeyCode keycode, QList<KeyCode>& pressed)
{
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    pressed.append(keycode);
}

void X11Keyboard::release(const QList<KeyCode>& keys)
{
    if (!m_display) {
        return;
    }
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    }
}

bool X11Keyboard::modifiersHeld(XkbStateRec& state)
{
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    return (state.base_mods & kShortcutModifiers) != 0;
}

void X11Keyboard::returnBorrowedKeys()
{
    if (m_keyMap) {
        m_keyMap->returnBorrowedKeys();
    }
}
