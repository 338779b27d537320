/*
 * Talks over D-Bus to the desktop's accessibility service. The switch is a property set on the
 * session bus. The registry sits on a bus of its own, so reading it takes two steps: ask the
 * session bus for the address, then connect there and call the registry.
 */
#include "AccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

void setAccessibilityBusEnabled(bool enabled)
{
    QDBusInterface properties(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    // Set expects its value as a D-Bus variant; a bare bool would give the call the wrong
    // signature.
    properties.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                    QVariant::fromValue(QDBusVariant(enabled)));
}

QStringList registeredAccessibilityEvents()
{
    QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                       QDBusConnection::sessionBus());
    const QDBusReply<QString> address = bus.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        return {};
    }
    QDBusConnection accessibilityBus =
        QDBusConnection::connectToBus(address.value(), QStringLiteral("registered-accessibility-events"));
    QDBusMessage reply = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
    reply = accessibilityBus.call(reply);
    QStringList events;
    // An error reply or one without arguments leaves the list empty.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // An array of (bus name, event) pairs.
        const QDBusArgument pairs = reply.arguments().constFirst().value<QDBusArgument>();
        pairs.beginArray();
        while (!pairs.atEnd()) {
            QString client;
            QString event;
            pairs.beginStructure();
            // The client is read only to get past it to the event, as the fields must be taken in
            // order.
            pairs >> client >> event;
            pairs.endStructure();
            events << event;
        }
        pairs.endArray();
    }
    // Frees the name for the next call; the connection itself closes once the local object is gone
    // too.
    QDBusConnection::disconnectFromBus(QStringLiteral("registered-accessibility-events"));
    return events;
}

bool textInsertionsAreFollowed()
{
    // The registry spells them "Object:TextChanged:Insert".
    return !registeredAccessibilityEvents().filter(QStringLiteral("TextChanged:Insert"), Qt::CaseInsensitive).isEmpty();
}
