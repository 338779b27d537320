#include "X11Accessibility.h"

#include "AtspiConnections.h"
#include "X11ApplicationElement.h"
#include "core/RootOwned.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <atspi/atspi.h>

namespace {

// Each request to another application gives up after this long.
constexpr int kMessagingTimeoutMs = 500;
// Finding the focused element a focus watch starts from.
constexpr int kFocusWatchStartLimit = 1000;

const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kEnabledProperty = QStringLiteral("IsEnabled");

std::unique_ptr<QDBusInterface> busProperties()
{
    auto properties = std::make_unique<QDBusInterface>(
        kBusService, kBusPath, QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    properties->setTimeout(kMessagingTimeoutMs * 2);
    return properties;
}

} // namespace

Accessibility& Accessibility::shared()
{
    return RootOwned<Accessibility>::shared();
}

X11Accessibility::X11Accessibility()
    : m_reader(new QObject)
{
    m_thread.setObjectName(QStringLiteral("Accessibility"));
    m_reader->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread.start();
}

X11Accessibility::~X11Accessibility()
{
    // A read under way ends within its request's half second; the ones still queued are dropped.
    m_thread.quit();
    m_thread.wait();
}

void X11Accessibility::post(std::function<void()> job, QDeadlineTimer deadline)
{
    QMetaObject::invokeMethod(
        m_reader,
        [this, job = std::move(job), deadline] {
            connectToBus();
            const AtspiTree::ReadDeadline bound(deadline);
            job();
        },
        Qt::QueuedConnection);
}

void X11Accessibility::connectToBus()
{
    if (m_connected) {
        return;
    }
    // The bus's messages, and those of each application's own connection, are handled by the
    // event loop of the thread that reads (the reading thread, unless a test reads on its own),
    // never by the main thread's meanwhile.
    GMainContext* reading = g_main_context_ref_thread_default();
    AtspiConnections::watchFrom(reading);
    // libatspi keeps one connection for the process; 1 means it was already there.
    const int status = atspi_init();
    m_connected = status == 0 || status == 1;
    atspi_set_timeout(kMessagingTimeoutMs, kMessagingTimeoutMs);
    atspi_set_main_context(reading);
    GError* error = nullptr;
    atspi_event_listener_register_from_callback(&AtspiTree::rememberFocus, nullptr, nullptr,
                                                "object:state-changed:focused", &error);
    AtspiTree::takeError(error);
}

AccessibleElementPtr X11Accessibility::applicationElement(qint64 processIdentifier)
{
    connectToBus();
    return std::make_shared<X11ApplicationElement>(processIdentifier);
}

bool X11Accessibility::isTrusted()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    const QDBusReply<QDBusVariant> reply =
        busProperties()->call(QStringLiteral("Get"), kStatusInterface, kEnabledProperty);
    return reply.isValid() && reply.value().variant().toBool();
}

bool X11Accessibility::requestTrust()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    busProperties()->call(QStringLiteral("Set"), kStatusInterface, kEnabledProperty,
                          QVariant::fromValue(QDBusVariant(true)));
    return isTrusted();
}

Accessibility::InsertionWatch X11Accessibility::watchTextInsertions()
{
    const QMutexLocker lock(&m_watchesMutex);
    if (m_watches++ == 0) {
        // Listening from the reading thread, whose event loop hands the events over.
        post([this] { m_insertions.start(); }, QDeadlineTimer(QDeadlineTimer::Forever));
    }
    return InsertionWatch(this, [](void* accessibility) { static_cast<X11Accessibility*>(accessibility)->endWatch(); });
}

void X11Accessibility::endWatch()
{
    const QMutexLocker lock(&m_watchesMutex);
    if (--m_watches == 0) {
        post([this] { m_insertions.stop(); }, QDeadlineTimer(QDeadlineTimer::Forever));
    }
}

Accessibility::FocusWatch X11Accessibility::watchFocusedField(qint64 processIdentifier, std::function<void()> left)
{
    const quint64 id = ++m_focusWatches;
    auto listener = std::make_shared<X11FocusedFieldWatch::Listener>();
    listener->left = std::move(left);
    // Its bound runs from when it starts: the reads queued before it (the paste's own) may take a while.
    post(
        [this, id, processIdentifier, listener] {
            const AtspiTree::ReadDeadline bound{QDeadlineTimer(kFocusWatchStartLimit)};
            m_focusedFields.start(id, processIdentifier, listener);
        },
        QDeadlineTimer(QDeadlineTimer::Forever));
    return FocusWatch(this, [id, listener](void* accessibility) {
        listener->watching = false;
        auto* self = static_cast<X11Accessibility*>(accessibility);
        self->post([self, id] { self->m_focusedFields.stop(id); }, QDeadlineTimer(QDeadlineTimer::Forever));
    });
}

Accessibility::TextInsertions X11Accessibility::textInsertions(qint64 processIdentifier)
{
    return m_insertions.of(processIdentifier);
}
