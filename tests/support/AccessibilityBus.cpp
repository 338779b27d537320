#include "AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusVariant>

void setAccessibilityBusEnabled(bool enabled)
{
    QDBusInterface properties(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    properties.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                    QVariant::fromValue(QDBusVariant(enabled)));
}
