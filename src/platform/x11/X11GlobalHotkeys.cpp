#include "X11GlobalHotkeys.h"

#include "XcbReply.h"
#include "core/Logger.h"
#include "core/RootOwned.h"
#include "platform/ShortcutKeyTable.h"
#include "platform/ShortcutStore.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

GlobalHotkeys& GlobalHotkeys::shared()
{
    return RootOwned<GlobalHotkeys>::shared();
}

namespace {

// Every instance of this process, for releaseKeyboardsLetGo() (main thread only).
QList<X11GlobalHotkeys*>& instances()
{
    static QList<X11GlobalHotkeys*> all;
    return all;
}

bool isDownIn(const xcb_query_keymap_reply_t& keymap, xcb_keycode_t keycode)
{
    return (keymap.keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys(ShortcutStore& store, Logger& logger, const QByteArray& displayName,
                                   std::chrono::milliseconds keyboardHoldLimit)
    : GlobalHotkeys(store, logger)
    , m_x11(std::make_unique<X11Connection>(displayName))
{
    if (!m_x11->isConnected()) {
        return;
    }
    instances().append(this);
    m_keyboardHoldLimit.setSingleShot(true);
    m_keyboardHoldLimit.setInterval(keyboardHoldLimit);
    connect(&m_keyboardHoldLimit, &QTimer::timeout, this, [this] {
        QLOG(this->logger(), LogLevel::info, "X11GlobalHotkeys()",
             QStringLiteral("Shortcut keys still down after %1 ms; the keyboard goes back to the front window")
                 .arg(m_keyboardHoldLimit.interval()));
        giveKeyboardBackBeforeLetGo();
    });
    m_keySymbols = xcb_key_symbols_alloc(m_x11->connection());
    readModifierMasks();
    if (!enableDetectableAutoRepeat()) {
        QLOG(logger, LogLevel::warning, "X11GlobalHotkeys()",
             QStringLiteral("No detectable auto-repeat: a held shortcut key is still one press, but its repeats reach "
                            "us as releases"));
    }
    m_rawEventsOpcode = m_x11->rawEventsOpcode();
    if (!m_rawEventsOpcode) {
        QLOG(logger, LogLevel::warning, "X11GlobalHotkeys()",
             QStringLiteral("No XInput 2.1: a shortcut key still down when the keyboard goes back to the front window "
                            "counts as let go then, and its repeats as presses"));
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_x11->connection()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11GlobalHotkeys::readEvents);
    // Any round trip on the connection (a grab, a look at the keys held) reads every event that
    // has come in, and the socket then has nothing left to signal: without this, a shortcut's
    // press or release read so would wait for the next event on the connection, maybe for good.
    // Both signals: a loop that does not wait (processEvents()) never says it is about to block.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11GlobalHotkeys::handleQueuedEvents);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &X11GlobalHotkeys::handleQueuedEvents);
    }
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    instances().removeOne(this);
    if (m_holdingKeyboard) {
        releaseKeyboard();
    }
    if (m_keySymbols) {
        xcb_key_symbols_free(m_keySymbols);
    }
}

bool X11GlobalHotkeys::enableDetectableAutoRepeat()
{
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported) {
        return false;
    }
    XcbReply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        c,
        xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    return flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
}

// Alt, Super and Num Lock sit on whichever ModN the keyboard's modifier map gives them.
void X11GlobalHotkeys::readModifierMasks()
{
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!map) {
        return;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    m_modifierKeys.clear();
    for (int i = 0; i < 8 * perModifier; ++i) {
        if (keycodes[i] != 0) {
            m_modifierKeys.insert(keycodes[i]);
        }
    }
    auto maskOf = [&](std::initializer_list<xcb_keysym_t> keysyms) -> std::optional<uint16_t> {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                for (int column = 0; keycode != 0 && column < 4; ++column) {
                    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(m_keySymbols, keycode, column);
                    if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end()) {
                        return uint16_t(1 << modifier);
                    }
                }
            }
        }
        return std::nullopt;
    };
    m_altMask = maskOf({XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R}).value_or(XCB_MOD_MASK_1);
    m_superMask = maskOf({XK_Super_L, XK_Super_R}).value_or(XCB_MOD_MASK_4);
    m_numLockMask = maskOf({XK_Num_Lock}).value_or(XCB_MOD_MASK_2);
}

std::optional<int> X11GlobalHotkeys::carbonKeyCode(quint32 nativeScanCode) const
{
    if (!m_keySymbols || nativeScanCode > 255) {
        return std::nullopt;
    }
    // The first level of each group: the layout the user types in need not be the first.
    for (int column : {0, 2, 4, 6}) {
        const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(m_keySymbols, xcb_keycode_t(nativeScanCode), column);
        if (const auto key = ShortcutKeyTable::byKeysym(keysym)) {
            return key->carbonKeyCode;
        }
    }
    return std::nullopt;
}

std::optional<xcb_keycode_t> X11GlobalHotkeys::keycodeOf(quint32 keysym) const
{
    const xcb_setup_t* setup = xcb_get_setup(m_x11->connection());
    for (int column : {0, 2, 4, 6}) {
        for (int keycode = setup->min_keycode; keycode <= setup->max_keycode; ++keycode) {
            if (xcb_key_symbols_get_keysym(m_keySymbols, xcb_keycode_t(keycode), column) == keysym) {
                return xcb_keycode_t(keycode);
            }
        }
    }
    return std::nullopt;
}

std::optional<X11GlobalHotkeys::ActiveGrab> X11GlobalHotkeys::resolve(const Grab& grab, Problem& problem) const
{
    const auto key = ShortcutKeyTable::byCarbonKeyCode(grab.shortcut.carbonKeyCode);
    const auto keycode = key ? keycodeOf(key->keysym) : std::nullopt;
    if (!keycode) {
        problem = Problem::notOnThisKeyboard;
        return std::nullopt;
    }
    const Qt::KeyboardModifiers modifiers = grab.shortcut.modifiers();
    uint16_t mask = 0;
    mask |= modifiers & Qt::ShiftModifier ? XCB_MOD_MASK_SHIFT : 0;
    mask |= modifiers & Qt::ControlModifier ? XCB_MOD_MASK_CONTROL : 0;
    mask |= modifiers & Qt::AltModifier ? m_altMask : 0;
    mask |= modifiers & Qt::MetaModifier ? m_superMask : 0;
    return ActiveGrab{grab.name, *keycode, mask};
}

QList<uint16_t> X11GlobalHotkeys::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

bool X11GlobalHotkeys::grab(const ActiveGrab& grab)
{
    xcb_connection_t* c = m_x11->connection();
    QList<xcb_void_cookie_t> cookies;
    for (uint16_t locks : lockVariants()) {
        cookies << xcb_grab_key_checked(c, 1, m_x11->root(), grab.modifiers | locks, grab.keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    }
    bool granted = true;
    for (const xcb_void_cookie_t& cookie : std::as_const(cookies)) {
        if (XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
            granted = false;
        }
    }
    if (!granted) {
        // Half a grab would work under some lock states only.
        ungrab(grab);
    }
    QLOG(logger(), LogLevel::debug, "grab(_:)",
         QStringLiteral("Grab of %1 %2").arg(describe(grab), granted ? u"made" : u"refused"));
    return granted;
}

void X11GlobalHotkeys::ungrab(const ActiveGrab& grab)
{
    for (uint16_t locks : lockVariants()) {
        xcb_ungrab_key(m_x11->connection(), grab.keycode, m_x11->root(), grab.modifiers | locks);
    }
    xcb_flush(m_x11->connection());
    QLOG(logger(), LogLevel::debug, "ungrab(_:)", QStringLiteral("Grab of %1 dropped").arg(describe(grab)));
}

QString X11GlobalHotkeys::describe(const ActiveGrab& grab)
{
    return QStringLiteral("%1 (keycode %2, modifiers 0x%3)")
        .arg(grab.name.rawValue())
        .arg(grab.keycode)
        .arg(grab.modifiers, 0, 16);
}

GlobalHotkeys::Problems X11GlobalHotkeys::updateGrabs(const QList<Grab>& wanted)
{
    Problems problems;
    if (!m_x11->isConnected()) {
        for (const Grab& grab : wanted) {
            problems.insert(grab.name, Problem::unavailable);
        }
        return problems;
    }
    QList<ActiveGrab> resolved;
    for (const Grab& grab : wanted) {
        Problem problem = Problem::none;
        if (const auto active = resolve(grab, problem)) {
            resolved << *active;
        } else {
            problems.insert(grab.name, problem);
        }
    }
    for (const ActiveGrab& active : std::as_const(m_active)) {
        if (!resolved.contains(active)) {
            ungrab(active);
        }
    }
    QList<ActiveGrab> granted;
    for (const ActiveGrab& candidate : std::as_const(resolved)) {
        if (m_active.contains(candidate) || grab(candidate)) {
            granted << candidate;
            continue;
        }
        problems.insert(candidate.name, Problem::taken);
        if (problem(candidate.name) != Problem::taken) {
            const auto shortcut = std::find_if(wanted.cbegin(), wanted.cend(),
                                               [&](const Grab& grab) { return grab.name == candidate.name; });
            QLOG(logger(), LogLevel::warning, "updateGrabs(_:)",
                 QStringLiteral("Global shortcut %1 (%2) is taken by another application")
                     .arg(candidate.name.rawValue(), shortcut->shortcut.displayText()));
        }
    }
    m_active = granted;
    return problems;
}

void X11GlobalHotkeys::readEvents()
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x11->connection())}) {
        handleEvent(event.get());
    }
    // A broken connection's socket stays readable for good: left on, the notifier would wake the
    // loop without end.
    if (xcb_connection_has_error(m_x11->connection()) && m_notifier->isEnabled()) {
        m_notifier->setEnabled(false);
        QLOG(logger(), LogLevel::warning, "readEvents()",
             QStringLiteral("The connection to the X server broke; global shortcuts no longer work"));
    }
}

// Those already read off the socket only: it costs no system call, so it can run before every wait.
void X11GlobalHotkeys::handleQueuedEvents()
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_queued_event(m_x11->connection())}) {
        handleEvent(event.get());
    }
}

void X11GlobalHotkeys::handleEvent(xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (const std::optional<ShortcutName> name = takePress(press->detail, press->state, press->time)) {
            keyPressed(*name, KeyEventTime(press->time));
            letGoIfReleaseNeverComes(press->detail);
        }
        break;
    }
    case XCB_KEY_RELEASE: {
        const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
        handleKeyUp(release->detail, event->full_sequence);
        handleKeyRelease(release->detail, release->time);
        releaseKeyboardIfLetGo();
        break;
    }
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension == m_rawEventsOpcode && generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            handleKeyUp(xcb_keycode_t(reinterpret_cast<xcb_input_raw_key_release_event_t*>(event)->detail),
                        event->full_sequence);
        }
        break;
    }
    case XCB_MAPPING_NOTIFY:
        handleMappingChange(event);
        break;
    default:
        break;
    }
}

// The server has sent every event it made before it answers a request, so after one round trip the
// connection holds all of them, whether or not the event loop has seen its socket since.
void X11GlobalHotkeys::deliverPendingKeys()
{
    if (!m_x11->isConnected()) {
        return;
    }
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_get_input_focus_reply_t> roundTrip(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    readEvents();
}

// The name whose shortcut went down, none for a repeat or another key. While the keyboard is held,
// a modifier going down keeps it held; another key ends the hold (that key is not passed on). The
// keys of a press that matches no shortcut stay out of the log: while the keyboard is held, they
// are the user's typing.
std::optional<ShortcutName> X11GlobalHotkeys::takePress(xcb_keycode_t keycode, uint16_t state, xcb_timestamp_t at)
{
    if (const auto held = m_down.constFind(keycode); held != m_down.cend()) {
        QLOG(logger(), LogLevel::debug, "takePress(_:)",
             QStringLiteral("Press of %1 at %2 dropped: a repeat of the key held down")
                 .arg(held->name.rawValue())
                 .arg(at));
        return std::nullopt;
    }
    if (m_downAfterHold.contains(keycode)) {
        QLOG(logger(), LogLevel::debug, "takePress(_:)",
             QStringLiteral("Press at %1 dropped: a repeat of keycode %2, down since the keyboard went back")
                 .arg(at)
                 .arg(keycode));
        return std::nullopt;
    }
    const uint16_t modifiers = state & shortcutModifierMask();
    const auto match = std::find_if(m_active.cbegin(), m_active.cend(), [&](const ActiveGrab& grab) {
        return grab.keycode == keycode && grab.modifiers == modifiers;
    });
    if (match == m_active.cend()) {
        if (!m_holdingKeyboard) {
            QLOG(logger(), LogLevel::debug, "takePress(_:)",
                 QStringLiteral("Press at %1 dropped: no shortcut is grabbed on keycode %2 with modifiers 0x%3")
                     .arg(at)
                     .arg(keycode)
                     .arg(modifiers, 0, 16));
        } else if (!m_modifierKeys.contains(keycode)) {
            QLOG(logger(), LogLevel::debug, "takePress(_:)",
                 QStringLiteral("Press at %1 of a key that is no shortcut dropped; it ends the hold of the keyboard")
                     .arg(at));
            giveKeyboardBackBeforeLetGo();
        }
        return std::nullopt;
    }
    QLOG(logger(), LogLevel::debug, "takePress(_:)",
         QStringLiteral("Press of %1 at %2 delivered").arg(describe(*match)).arg(at));
    // Down before the hold begins: a hold that finds the modifiers already up must still wait for
    // this key, whose release only the hold brings to us.
    m_down.insert(keycode, {match->name, ++m_pressesTaken});
    if (!m_holdingKeyboard && modifiers != 0) {
        holdKeyboard();
    }
    return match->name;
}

// Users often let go of the modifiers first, so the release counts whatever modifiers remain.
void X11GlobalHotkeys::handleKeyRelease(xcb_keycode_t keycode, std::optional<xcb_timestamp_t> at)
{
    const auto down = m_down.find(keycode);
    if (down == m_down.end()) {
        return;
    }
    const ShortcutName name = down->name;
    m_down.erase(down);
    QLOG(logger(), LogLevel::debug, "handleKeyRelease(_:)",
         at ? QStringLiteral("Release of %1 at %2 delivered").arg(name.rawValue()).arg(*at)
            : QStringLiteral("Release of %1 delivered: no release of its key will come to us").arg(name.rawValue()));
    keyReleased(name, at ? std::optional(KeyEventTime(*at)) : std::nullopt);
}

// A key whose press ended as the keyboard went back is up at its first release after that moment,
// whether the release came to us or, seen raw, went to another window.
void X11GlobalHotkeys::handleKeyUp(xcb_keycode_t keycode, quint32 sequence)
{
    const auto down = m_downAfterHold.constFind(keycode);
    if (down == m_downAfterHold.cend() || qint32(sequence - *down) < 0) {
        return;
    }
    m_downAfterHold.erase(down);
    QLOG(logger(), LogLevel::debug, "handleKeyUp(_:_:)",
         QStringLiteral("Keycode %1 is up: its next press is a press").arg(keycode));
    if (m_downAfterHold.isEmpty()) {
        selectRawKeyReleases(false);
    }
}

// A press read after its key went up is over. The server sent every event it made before it
// answered the look at the keys, so a release sent to us is among those read now; one that is not
// went to another window (the key grab had ended) and will never come.
void X11GlobalHotkeys::letGoIfReleaseNeverComes(xcb_keycode_t keycode)
{
    const auto down = m_down.constFind(keycode);
    if (down == m_down.cend() || isDownOnServer(keycode)) {
        return;
    }
    const quint64 press = down->number;
    handleQueuedEvents();
    // Among those read, a later press of the key is a press of its own, with a release to come.
    if (const auto stillDown = m_down.constFind(keycode); stillDown != m_down.cend() && stillDown->number == press) {
        handleKeyRelease(keycode, std::nullopt);
    }
}

// Once the keyboard is back with the front window, the releases of the shortcut keys still down go
// there: those shortcuts end now, each once, and each such key's presses stay repeats until it is
// seen up. The keys are looked at while the keyboard is still ours, so a key let go before the look
// sends its release to us, and raw releases are asked for before it, so none after it escapes us.
void X11GlobalHotkeys::giveKeyboardBackBeforeLetGo()
{
    const bool watchReleases = m_rawEventsOpcode && !m_down.isEmpty();
    if (watchReleases) {
        selectRawKeyReleases(true);
    }
    xcb_connection_t* c = m_x11->connection();
    const xcb_query_keymap_cookie_t look = xcb_query_keymap(c);
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, look, nullptr));
    releaseKeyboard();
    const QList<xcb_keycode_t> down = m_down.keys();
    for (const xcb_keycode_t keycode : down) {
        if (!keymap || !isDownIn(*keymap, keycode)) {
            continue;
        }
        if (watchReleases) {
            m_downAfterHold.insert(keycode, look.sequence);
        }
        handleKeyRelease(keycode, std::nullopt);
    }
    if (watchReleases && m_downAfterHold.isEmpty()) {
        selectRawKeyReleases(false);
    }
}

// Raw releases reach us from every keyboard, whichever window has the focus or the keyboard. Those
// of keys we do not wait for are dropped, so they are asked for only while we wait for one.
void X11GlobalHotkeys::selectRawKeyReleases(bool selected)
{
    xcb_connection_t* c = m_x11->connection();
    xcb_discard_reply(c, m_x11->selectRawEvents(selected ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE : 0).sequence);
    xcb_flush(c);
}

uint16_t X11GlobalHotkeys::shortcutModifierMask() const
{
    return (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_superMask) & ~m_numLockMask;
}

// Turns the grab of the shortcut's key into one of the whole keyboard, which lasts past the
// key's release until the modifiers are up too.
void X11GlobalHotkeys::holdKeyboard()
{
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_grab_keyboard_reply_t> grabbed(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, m_x11->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!grabbed || grabbed->status != XCB_GRAB_STATUS_SUCCESS) {
        QLOG(logger(), LogLevel::debug, "holdKeyboard()",
             QStringLiteral("The keyboard could not be held until the shortcut is let go (status %1)")
                 .arg(grabbed ? int(grabbed->status) : -1));
        return;
    }
    QLOG(logger(), LogLevel::debug, "holdKeyboard()", QStringLiteral("Keyboard held until the shortcut is let go"));
    m_holdingKeyboard = true;
    m_keyboardHoldLimit.start();
    // A press read late: the user may have let go before the hold began, and those releases went
    // to the front window, so none would end it.
    releaseKeyboardIfLetGo();
}

void X11GlobalHotkeys::releaseKeyboardsLetGo()
{
    for (X11GlobalHotkeys* hotkeys : std::as_const(instances())) {
        hotkeys->releaseKeyboardIfLetGo();
    }
}

void X11GlobalHotkeys::releaseKeyboardIfLetGo()
{
    if (m_holdingKeyboard && !shortcutKeysHeld()) {
        releaseKeyboard();
    }
}

// The round trip makes sure the server has let go before anyone posts the next key.
void X11GlobalHotkeys::releaseKeyboard()
{
    m_keyboardHoldLimit.stop();
    m_holdingKeyboard = false;
    xcb_connection_t* c = m_x11->connection();
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    XcbReply<xcb_get_input_focus_reply_t> roundTrip(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QLOG(logger(), LogLevel::debug, "releaseKeyboard()", QStringLiteral("Keyboard given back"));
}

bool X11GlobalHotkeys::isDownOnServer(xcb_keycode_t keycode)
{
    xcb_connection_t* c = m_x11->connection();
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    return keymap && isDownIn(*keymap, keycode);
}

// Whether a modifier or a shortcut's key is down on the server now, which may be ahead of the
// releases read so far.
bool X11GlobalHotkeys::shortcutKeysHeld()
{
    xcb_connection_t* c = m_x11->connection();
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, m_x11->root());
    const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(c);
    XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, keymapCookie, nullptr));
    if (!pointer || !keymap) {
        return false;
    }
    const bool keyDown = std::any_of(m_down.keyBegin(), m_down.keyEnd(),
                                     [&](xcb_keycode_t keycode) { return isDownIn(*keymap, keycode); });
    return keyDown || (pointer->mask & shortcutModifierMask()) != 0;
}

void X11GlobalHotkeys::handleMappingChange(xcb_generic_event_t* event)
{
    auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
    if (mapping->request == XCB_MAPPING_POINTER) {
        return;
    }
    QLOG(logger(), LogLevel::debug, "handleMappingChange(_:)",
         QStringLiteral("The keyboard mapping changed (request %1): every grab is made afresh").arg(mapping->request));
    xcb_refresh_keyboard_mapping(m_keySymbols, mapping);
    readModifierMasks();
    for (const ActiveGrab& active : std::as_const(m_active)) {
        ungrab(active);
    }
    m_active.clear();
    regrab();
}
