#include "X11Accessibility.h"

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

void X11Accessibility::connectToBus()
{
    if (m_connected) {
        return;
    }
    // libatspi keeps one connection for the process; 1 means it was already there.
    const int status = atspi_init();
    m_connected = status == 0 || status == 1;
    atspi_set_timeout(kMessagingTimeoutMs, kMessagingTimeoutMs);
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

void X11Accessibility::watchTextInsertions()
{
    connectToBus();
    if (m_connected && !m_insertions) {
        m_insertions = std::make_unique<X11TextInsertionWatch>();
    }
}

Accessibility::TextInsertions X11Accessibility::textInsertions(qint64 processIdentifier)
{
    return m_insertions ? m_insertions->of(processIdentifier) : TextInsertions{};
}
