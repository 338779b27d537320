#include "X11WindowSystem.h"

#include "X11WindowPrefetch.h"
#include "XcbReply.h"
#include "core/RootOwned.h"
#include "platform/linux/ProcessStat.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <poll.h>

namespace {

// The layer numbers follow the usual window levels: ordinary windows 0, floating panels 3, docks 20.
constexpr int kNormalLayer = 0;
constexpr int kFloatingLayer = 3;
constexpr int kDockLayer = 20;
constexpr int kDesktopLayer = -1;

constexpr quint32 kAllDesktops = 0xFFFFFFFF;

std::optional<quint64> processStartTime(qint64 pid)
{
    const std::optional<ProcessStat> stat = ProcessStat::of(pid);
    return stat ? std::optional(stat->startTime) : std::nullopt;
}

// The largest image of a _NET_WM_ICON list (width, height, then ARGB pixels, repeated) that is
// at most 64 pixels wide, else the smallest.
QImage bestIcon(const QByteArray& bytes)
{
    const auto* words = reinterpret_cast<const quint32*>(bytes.constData());
    const qsizetype count = bytes.size() / qsizetype(sizeof(quint32));
    QImage best;
    for (qsizetype at = 0; at + 2 <= count;) {
        const quint32 width = words[at];
        const quint32 height = words[at + 1];
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || qsizetype(width) * height > count - at - 2) {
            break;
        }
        const bool better = best.isNull() || (width <= 64 && quint32(best.width()) < width) ||
                            (quint32(best.width()) > 64 && width < quint32(best.width()));
        if (better) {
            QImage image(int(width), int(height), QImage::Format_ARGB32);
            for (quint32 row = 0; row < height; ++row) {
                memcpy(image.scanLine(int(row)), words + at + 2 + qsizetype(row) * width, width * sizeof(quint32));
            }
            best = image;
        }
        at += 2 + qsizetype(width) * height;
    }
    return best;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(comm.readAll()).trimmed();
}

bool selectionHasOwner(X11Connection& x11, const char* selection)
{
    if (!x11.isConnected()) {
        return false;
    }
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x11.atom(selection)), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool hasStatusNotifierHost()
{
    const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service)) {
        return false;
    }
    QDBusInterface watcher(service, QStringLiteral("/StatusNotifierWatcher"), service, bus);
    // Asked on every redraw of the icon: a watcher that hangs must not hold the tray for the
    // bus's default 25 s.
    watcher.setTimeout(500);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace

WindowSystem& WindowSystem::shared()
{
    return RootOwned<WindowSystem>::shared();
}

X11WindowSystem::X11WindowSystem(X11Connection& connection)
    : m_x11(connection)
{
}

// The watch reads events on a connection of its own: this one's replies and the events its
// waits read must not swallow the announcements.
bool X11WindowSystem::watchActivations()
{
    if (!m_activationWatch && m_x11.isConnected()) {
        m_activationWatch = std::make_unique<X11ActivationWatch>(
            X11Connection::sessionDisplayName(), [this] { Q_EMIT activationNotices().windowActivated(); });
    }
    return m_activationWatch && m_activationWatch->isWatching();
}

void X11WindowSystem::unwatchActivations()
{
    m_activationWatch.reset();
}

QList<xcb_atom_t> X11WindowSystem::applicationProperties()
{
    return {m_x11.atom("_NET_WM_PID"), m_x11.atom("_GTK_APPLICATION_ID"), m_x11.atom("_KDE_NET_WM_DESKTOP_FILE"),
            XCB_ATOM_WM_CLASS};
}

QList<xcb_atom_t> X11WindowSystem::nameProperties()
{
    return {m_x11.atom("_NET_WM_NAME"), XCB_ATOM_WM_NAME};
}

QList<xcb_atom_t> X11WindowSystem::descriptionProperties()
{
    return QList<xcb_atom_t>{m_x11.atom("_NET_WM_STATE"), m_x11.atom("_NET_WM_DESKTOP"),
                             m_x11.atom("_NET_WM_WINDOW_TYPE"), m_x11.atom("_NET_WM_WINDOW_OPACITY")} +
           nameProperties() + applicationProperties();
}

std::optional<RunningApplication> X11WindowSystem::frontmostApplication()
{
    const xcb_window_t window = activeClientWindow();
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const X11WindowPrefetch prefetch(m_x11, {window}, applicationProperties());
    RunningApplication application = applicationOf(window);
    if (application.processIdentifier <= 0) {
        return std::nullopt;
    }
    application.isActive = true;
    return application;
}

RunningApplication X11WindowSystem::applicationOf(xcb_window_t window)
{
    RunningApplication application;
    application.processIdentifier = m_x11.windowProcess(window).value_or(-1);
    application.isTerminated = application.processIdentifier > 0 &&
                               !QFile::exists(QStringLiteral("/proc/%1").arg(application.processIdentifier));
    if (application.processIdentifier > 0) {
        application.startTime = processStartTime(application.processIdentifier);
    }

    const xcb_atom_t utf8 = m_x11.atom("UTF8_STRING");
    QString toolkitId =
        QString::fromUtf8(m_x11.property(window, m_x11.atom("_GTK_APPLICATION_ID"), utf8).value_or(QByteArray()));
    if (toolkitId.isEmpty()) {
        toolkitId = QString::fromUtf8(
            m_x11.property(window, m_x11.atom("_KDE_NET_WM_DESKTOP_FILE"), utf8).value_or(QByteArray()));
    }
    const auto windowClass = m_x11.windowClass(window);
    const QString instanceName = windowClass ? windowClass->first : QString();
    const QString className = windowClass ? windowClass->second : QString();

    if (const auto entry = m_desktopEntries.find(toolkitId, instanceName, className)) {
        application.bundleIdentifier = entry->id;
        application.localizedName = entry->name;
    } else if (!toolkitId.isEmpty() || !className.isEmpty()) {
        application.bundleIdentifier = toolkitId.isEmpty() ? className : toolkitId;
        application.localizedName = className.isEmpty() ? toolkitId : className;
    } else if (application.processIdentifier > 0) {
        const QString name = processName(application.processIdentifier);
        if (!name.isEmpty()) {
            application.localizedName = name;
        }
    }
    return application;
}

std::optional<FocusedWindow> X11WindowSystem::focusedWindow()
{
    const xcb_window_t window = activeClientWindow();
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const X11WindowPrefetch prefetch(m_x11, {window}, applicationProperties() + nameProperties());
    FocusedWindow focused;
    focused.id = window;
    focused.title = m_x11.windowName(window);
    focused.application = applicationOf(window);
    focused.application.isActive = true;
    return focused;
}

QList<RunningApplication> X11WindowSystem::runningApplications()
{
    QList<RunningApplication> applications;
    if (!m_x11.isConnected()) {
        return applications;
    }
    const QList<xcb_window_t> clients = clientWindowsBackToFront();
    const X11WindowPrefetch prefetch(m_x11, clients, applicationProperties());
    for (auto window = clients.crbegin(); window != clients.crend(); ++window) {
        const RunningApplication application = applicationOf(*window);
        const bool known = std::any_of(applications.cbegin(), applications.cend(), [&](const RunningApplication& a) {
            return a.processIdentifier == application.processIdentifier;
        });
        if (application.processIdentifier > 0 && !known) {
            applications.append(application);
        }
    }
    return applications;
}

bool X11WindowSystem::isRunning(const RunningApplication& application)
{
    if (application.processIdentifier <= 0) {
        return false;
    }
    const std::optional<quint64> startTime = processStartTime(application.processIdentifier);
    return startTime && (!application.startTime || *application.startTime == *startTime);
}

bool X11WindowSystem::isClientWindow(xcb_window_t window)
{
    return window != XCB_WINDOW_NONE && clientWindowsBackToFront().contains(window);
}

xcb_window_t X11WindowSystem::frontWindowOf(const RunningApplication& application)
{
    const QList<xcb_window_t> clients = clientWindowsBackToFront();
    const X11WindowPrefetch prefetch(m_x11, clients, {m_x11.atom("_NET_WM_PID")});
    for (auto window = clients.crbegin(); window != clients.crend(); ++window) {
        if (m_x11.windowProcess(*window) == application.processIdentifier) {
            return *window;
        }
    }
    return XCB_WINDOW_NONE;
}

// With a window manager the request goes to it (source 2: on the user's behalf, so it is not
// refused as focus stealing); without one the window is raised and given the focus directly.
bool X11WindowSystem::activate(const RunningApplication& application, std::optional<quint64> window)
{
    if (!m_x11.isConnected() || !isRunning(application)) {
        return false;
    }
    const xcb_window_t target = window ? xcb_window_t(*window) : frontWindowOf(application);
    if (!isClientWindow(target) || m_x11.windowProcess(target) != application.processIdentifier) {
        return false;
    }
    xcb_connection_t* c = m_x11.connection();
    if (hasWindowManager()) {
        constexpr quint32 kSourcePager = 2;
        const xcb_window_t current = activeClientWindow();
        sendToWindowManager(target, "_NET_ACTIVE_WINDOW", {kSourcePager, XCB_CURRENT_TIME, current, 0, 0});
    } else {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return true;
}

std::optional<quint64> X11WindowSystem::focusedWindowOf(const RunningApplication& application)
{
    if (!m_x11.isConnected() || application.processIdentifier <= 0) {
        return std::nullopt;
    }
    const xcb_window_t active = activeClientWindow();
    if (active != XCB_WINDOW_NONE && m_x11.windowProcess(active) == application.processIdentifier) {
        return active;
    }
    const xcb_window_t front = frontWindowOf(application);
    return front == XCB_WINDOW_NONE ? std::nullopt : std::optional<quint64>(front);
}

bool X11WindowSystem::hasWindowManager()
{
    return !m_x11.cardinals(m_x11.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

QMargins X11WindowSystem::frameMargins(xcb_window_t window)
{
    // Both are (left, right, top, bottom).
    const auto margins = [&](const char* property) {
        const QList<quint32> sides = m_x11.cardinals(window, property, XCB_ATOM_CARDINAL);
        constexpr quint32 kLimit = 4096;
        if (sides.size() != 4 ||
            std::any_of(sides.cbegin(), sides.cend(), [](quint32 side) { return side > kLimit; })) {
            return QMargins();
        }
        return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    };
    return margins("_NET_FRAME_EXTENTS") - margins("_GTK_FRAME_EXTENTS");
}

std::optional<WindowFrame> X11WindowSystem::windowFrame(quint64 window)
{
    if (!m_x11.isConnected() || !isClientWindow(xcb_window_t(window))) {
        return std::nullopt;
    }
    const std::optional<QRect> client = m_x11.rootGeometry(xcb_window_t(window));
    if (!client) {
        return std::nullopt;
    }
    return WindowFrame{client->marginsAdded(frameMargins(xcb_window_t(window))),
                       isMaximizedHorizontally(xcb_window_t(window))};
}

// The request names the client window's own rectangle with static gravity, so the window
// manager places exactly that, whatever decorations it adds around it.
bool X11WindowSystem::setWindowFrame(quint64 window, const WindowFrame& frame)
{
    const auto target = xcb_window_t(window);
    if (!m_x11.isConnected() || !isClientWindow(target) || frame.rect.isEmpty()) {
        return false;
    }
    xcb_connection_t* c = m_x11.connection();
    const bool managed = hasWindowManager();
    if (managed && !frame.maximizedHorizontally && isMaximizedHorizontally(target)) {
        // Back from maximisation the window manager gives the window its borders again: the
        // client's place can be worked out only once it has.
        leaveHorizontalMaximisation(target);
    }
    const QRect client = frame.rect.marginsRemoved(frameMargins(target));
    if (client.isEmpty()) {
        return false;
    }
    if (managed) {
        constexpr quint32 kStaticGravity = 10;
        constexpr quint32 kAllFourFields = 0xF << 8;
        constexpr quint32 kSourcePager = 2 << 12;
        sendToWindowManager(target, "_NET_MOVERESIZE_WINDOW",
                            {kStaticGravity | kAllFourFields | kSourcePager, quint32(client.x()), quint32(client.y()),
                             quint32(client.width()), quint32(client.height())});
        if (frame.maximizedHorizontally) {
            setMaximizedHorizontally(target, true);
        }
    } else {
        const std::array<quint32, 4> values = {quint32(client.x()), quint32(client.y()), quint32(client.width()),
                                               quint32(client.height())};
        xcb_configure_window(
            c, target, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values.data());
    }
    xcb_flush(c);
    return true;
}

bool X11WindowSystem::isMaximizedHorizontally(xcb_window_t window)
{
    return m_x11.cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(m_x11.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// The window manager answers in steps: the state first, then it moves the window back (telling
// it by a synthetic ConfigureNotify) and gives back the borders it took away, in either order and
// with the event loop of a busy machine in between. The wait ends at whichever of the two comes
// once the state is gone; a window manager that does not answer is given up on after a second,
// and the move then goes by the borders as they are.
void X11WindowSystem::leaveHorizontalMaximisation(xcb_window_t window)
{
    xcb_connection_t* c = m_x11.connection();
    const quint32 watch = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &watch);
    setMaximizedHorizontally(window, false);
    xcb_flush(c);

    const xcb_atom_t extents = m_x11.atom("_NET_FRAME_EXTENTS");
    constexpr auto kAnswerLimit = std::chrono::seconds(1);
    constexpr int kStatePollMs = 5;
    const QDeadlineTimer deadline(kAnswerLimit);
    bool answered = false;
    for (;;) {
        const bool maximized = isMaximizedHorizontally(window);
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                answered = answered || (notify->window == window && notify->atom == extents);
            } else if (type == XCB_CONFIGURE_NOTIFY && (event->response_type & 0x80) != 0) {
                const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                answered = answered || notify->window == window;
            }
        }
        if ((answered && !maximized) || deadline.hasExpired() || xcb_connection_has_error(c)) {
            break;
        }
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::min<qint64>(deadline.remainingTime(), kStatePollMs)));
    }

    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &none);
    // What was sent before the mask changed back is read now, not left queued on the connection.
    XcbReply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    }
}

void X11WindowSystem::setMaximizedHorizontally(xcb_window_t window, bool maximized)
{
    constexpr quint32 remove = 0;
    constexpr quint32 add = 1;
    constexpr quint32 kSourcePager = 2;
    sendToWindowManager(window, "_NET_WM_STATE",
                        {maximized ? add : remove, m_x11.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 0, kSourcePager, 0});
}

QIcon X11WindowSystem::applicationIcon(const RunningApplication& application)
{
    if (m_x11.isConnected() && application.processIdentifier > 0) {
        if (const xcb_window_t window = frontWindowOf(application); window != XCB_WINDOW_NONE) {
            const auto bytes = m_x11.property(window, m_x11.atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 1 << 22);
            if (bytes) {
                if (const QImage image = bestIcon(*bytes); !image.isNull()) {
                    return QIcon(QPixmap::fromImage(image));
                }
            }
        }
    }
    // Without a desktop entry the name is the window's class, which its program sets: one holding
    // a '/' would lead the theme's lookup out of its folders, to any file (a pipe there holds the
    // reader for ever).
    if (application.bundleIdentifier && !application.bundleIdentifier->contains(QLatin1Char('/'))) {
        return QIcon::fromTheme(*application.bundleIdentifier);
    }
    return QIcon();
}

// A window manager moves the keyboard focus first and announces the new active window only once
// the focus has arrived: in between, keys already go to the newly focused window. So the focus
// decides, and the announcement names the client only while the focus sits in it or in no client
// at all (a frame, or a window of the window manager's own).
xcb_window_t X11WindowSystem::activeClientWindow()
{
    if (!m_x11.isConnected()) {
        return XCB_WINDOW_NONE;
    }
    xcb_connection_t* c = m_x11.connection();
    // Asked before the announcement is read, so that both answers come in one round trip.
    const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(c);
    const QList<quint32> active = m_x11.cardinals(m_x11.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    const xcb_window_t announced = active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
    XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, focusCookie, nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == m_x11.root() || focus->focus == announced) {
        return announced;
    }
    if (announced == XCB_WINDOW_NONE && !hasWindowManager()) {
        // No window manager: the focused window's top-level is the client itself.
        return topLevelOf(focus->focus);
    }
    const xcb_window_t client = clientHolding(focus->focus, announced);
    return client == XCB_WINDOW_NONE ? announced : client;
}

// The client window that is `window` or holds it; `announced` is taken as soon as it is met, so
// only a focus outside it costs reading the client list.
xcb_window_t X11WindowSystem::clientHolding(xcb_window_t window, xcb_window_t announced)
{
    std::optional<QList<xcb_window_t>> clients;
    xcb_connection_t* c = m_x11.connection();
    for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE; ++depth) {
        if (window == announced) {
            return announced;
        }
        if (!clients) {
            clients = clientWindowsBackToFront();
        }
        if (clients->contains(window)) {
            return window;
        }
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == tree->root) {
            return XCB_WINDOW_NONE;
        }
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t X11WindowSystem::topLevelOf(xcb_window_t window)
{
    xcb_connection_t* c = m_x11.connection();
    for (int depth = 0; depth < 64; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) {
            return XCB_WINDOW_NONE;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

QList<xcb_window_t> X11WindowSystem::clientWindowsBackToFront()
{
    const QList<quint32> stacking = m_x11.cardinals(m_x11.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    if (!stacking.isEmpty()) {
        return QList<xcb_window_t>(stacking.cbegin(), stacking.cend());
    }
    // No window manager: the root's children, bottom to top, are the clients.
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x11.root()), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    QList<xcb_window_t> clients;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (attributes && !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            clients.append(children[i]);
        }
    }
    return clients;
}

std::optional<QList<WindowDescription>> X11WindowSystem::onScreenWindows()
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    const X11WindowPrefetch desktop(m_x11, {m_x11.root()},
                                    {m_x11.atom("_NET_CURRENT_DESKTOP"), m_x11.atom("_NET_CLIENT_LIST_STACKING")});
    const std::optional<quint32> currentDesktop = m_x11.cardinal(m_x11.root(), "_NET_CURRENT_DESKTOP");
    const QList<xcb_window_t> clients = clientWindowsBackToFront();
    const X11WindowPrefetch prefetch(m_x11, clients, descriptionProperties());
    QList<WindowDescription> windows;
    for (auto window = clients.crbegin(); window != clients.crend(); ++window) {
        if (auto description = describe(*window, currentDesktop)) {
            windows.append(*description);
        }
    }
    return windows;
}

std::optional<WindowDescription> X11WindowSystem::describe(xcb_window_t window, std::optional<quint32> currentDesktop)
{
    if (m_x11.mapState(window) != XCB_MAP_STATE_VIEWABLE) {
        return std::nullopt;
    }
    const QList<quint32> states = m_x11.cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    if (states.contains(m_x11.atom("_NET_WM_STATE_HIDDEN"))) {
        return std::nullopt;
    }
    const std::optional<quint32> desktop = m_x11.cardinal(window, "_NET_WM_DESKTOP");
    if (desktop && currentDesktop && *desktop != kAllDesktops && *desktop != *currentDesktop) {
        return std::nullopt;
    }

    WindowDescription description;
    description.number = window;
    description.isOnscreen = true;
    description.layer = layerOf(window, states);
    description.bounds = m_x11.rootGeometry(window);
    description.name = m_x11.windowName(window);
    const std::optional<quint32> opacity = m_x11.cardinal(window, "_NET_WM_WINDOW_OPACITY");
    description.alpha = opacity ? double(*opacity) / double(0xFFFFFFFFu) : 1.0;

    const RunningApplication owner = applicationOf(window);
    if (owner.processIdentifier > 0) {
        description.ownerProcessIdentifier = owner.processIdentifier;
    }
    description.ownerName = owner.localizedName;
    return description;
}

int X11WindowSystem::layerOf(xcb_window_t window, const QList<quint32>& states)
{
    // The types are listed by preference; toolkits put their own (unknown) types first.
    const QList<xcb_atom_t> standardTypes = {
        m_x11.atom("_NET_WM_WINDOW_TYPE_NORMAL"),  m_x11.atom("_NET_WM_WINDOW_TYPE_DIALOG"),
        m_x11.atom("_NET_WM_WINDOW_TYPE_DESKTOP"), m_x11.atom("_NET_WM_WINDOW_TYPE_DOCK"),
        m_x11.atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), m_x11.atom("_NET_WM_WINDOW_TYPE_MENU"),
        m_x11.atom("_NET_WM_WINDOW_TYPE_UTILITY"), m_x11.atom("_NET_WM_WINDOW_TYPE_SPLASH"),
    };
    xcb_atom_t type = standardTypes.first();
    for (const quint32 candidate : m_x11.cardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)) {
        if (standardTypes.contains(candidate)) {
            type = candidate;
            break;
        }
    }
    if (type == m_x11.atom("_NET_WM_WINDOW_TYPE_DESKTOP")) {
        return kDesktopLayer;
    }
    if (type == m_x11.atom("_NET_WM_WINDOW_TYPE_DOCK")) {
        return kDockLayer;
    }
    const bool ordinary = type == standardTypes.at(0) || type == standardTypes.at(1);
    if (!ordinary || states.contains(m_x11.atom("_NET_WM_STATE_ABOVE"))) {
        return kFloatingLayer;
    }
    return kNormalLayer;
}

std::optional<QRect> X11WindowSystem::frameOnScreen(quint64 windowId)
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    return m_x11.rootGeometry(xcb_window_t(windowId));
}

QScreen* X11WindowSystem::focusedScreen()
{
    const std::optional<QRect> focused = m_x11.rootGeometry(activeClientWindow());
    QScreen* screen = nullptr;
    if (focused) {
        // Root coordinates are device pixels; Qt places screens in device-independent ones.
        for (QScreen* candidate : QGuiApplication::screens()) {
            const qreal ratio = candidate->devicePixelRatio();
            const QRect logical = candidate->geometry();
            const QRect device(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                               qRound(logical.width() * ratio), qRound(logical.height() * ratio));
            if (device.contains(focused->center())) {
                screen = candidate;
                break;
            }
        }
    }
    return screen ? screen : QGuiApplication::primaryScreen();
}

std::optional<QRect> X11WindowSystem::mainScreenVisibleFrame()
{
    if (!m_x11.isConnected() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        QScreen* primary = QGuiApplication::primaryScreen();
        return primary ? std::optional(primary->availableGeometry()) : std::nullopt;
    }
    QScreen* screen = focusedScreen();
    return screen ? std::optional(screen->availableGeometry()) : std::nullopt;
}

bool X11WindowSystem::hasCompositor()
{
    return selectionHasOwner(m_x11, "_NET_WM_CM_S0");
}

bool X11WindowSystem::hasSystemTray()
{
    // Qt keeps the tray host it found until it sees that window destroyed, and a host that
    // comes back after a loss can be missed that way: the selection's owner is the truth. Qt
    // docks in a StatusNotifier host instead where one is registered.
    const QByteArray traySelection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_x11.screenNumber());
    return selectionHasOwner(m_x11, traySelection.constData()) || hasStatusNotifierHost();
}

std::optional<QRect> X11WindowSystem::mainScreenFrame()
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    const QRect rootRect(0, 0, m_x11.screen()->width_in_pixels, m_x11.screen()->height_in_pixels);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return rootRect;
    }
    QScreen* screen = focusedScreen();
    if (!screen) {
        return std::nullopt;
    }
    // Qt's screen geometry is in device-independent pixels; X11 coordinates are device pixels.
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
                 qRound(logical.height() * ratio))
        .intersected(rootRect);
}

void X11WindowSystem::sendToWindowManager(xcb_window_t window, const char* message, const std::array<quint32, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_x11.atom(message);
    for (size_t i = 0; i < data.size(); ++i) {
        event.data.data32[i] = data[i];
    }
    xcb_send_event(m_x11.connection(), false, m_x11.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// A window manager reads these properties when it takes a window on and afterwards only takes
// requests. Whether it has taken the window on yet cannot be told from here (the toolkit maps it
// on its own connection), so both are done: the property first, then the request.
bool X11WindowSystem::setShownOnAllDesktops(quint64 windowId)
{
    if (!m_x11.isConnected()) {
        return false;
    }
    const auto window = xcb_window_t(windowId);
    xcb_change_property(m_x11.connection(), XCB_PROP_MODE_REPLACE, window, m_x11.atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    sendToWindowManager(window, "_NET_WM_DESKTOP", {kAllDesktops, 1, 0, 0, 0});
    xcb_flush(m_x11.connection());
    return true;
}

bool X11WindowSystem::setShownInTaskbar(quint64 windowId, bool shown)
{
    if (!m_x11.isConnected()) {
        return false;
    }
    const auto window = xcb_window_t(windowId);
    const xcb_atom_t skipTaskbar = m_x11.atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = m_x11.atom("_NET_WM_STATE_SKIP_PAGER");
    QList<quint32> states = m_x11.cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    states.removeAll(skipTaskbar);
    states.removeAll(skipPager);
    if (!shown) {
        states << skipTaskbar << skipPager;
    }
    xcb_change_property(m_x11.connection(), XCB_PROP_MODE_REPLACE, window, m_x11.atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, quint32(states.size()), states.constData());
    constexpr quint32 remove = 0;
    constexpr quint32 add = 1;
    sendToWindowManager(window, "_NET_WM_STATE", {shown ? remove : add, skipTaskbar, skipPager, 1, 0});
    xcb_flush(m_x11.connection());
    return true;
}

QCoro::Task<WindowSystem::EventQueueAnswer> X11WindowSystem::waitForEventsHandled(quint64 window,
                                                                                  std::chrono::milliseconds limit)
{
    if (!m_ping) {
        m_ping = std::make_unique<X11PingRoundTrip>(X11Connection::sessionDisplayName());
    }
    const QDeadlineTimer deadline(limit);
    X11PingRoundTrip& ping = *m_ping;
    for (int round = 0; round < 2; ++round) {
        const X11PingRoundTrip::Answer answer = co_await ping.ask(xcb_window_t(window), deadline);
        if (answer.openedWindow) {
            co_return EventQueueAnswer::openedWindow;
        }
        if (!answer.answered) {
            co_return EventQueueAnswer::noAnswer;
        }
    }
    co_return EventQueueAnswer::handled;
}
