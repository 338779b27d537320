#pragma once

#include <QString>
#include <QVariantMap>

// The front window's record: "appName", "bundleIdentifier", "accessibilityData", "windowTitle",
// "windowOwner" and "windowBounds", each present only when known. Sent to the backend as JSON and
// compared by value, so callers may add keys of their own.
using WindowInfo = QVariantMap;

namespace WindowInfoKey {
inline const QString appName = QStringLiteral("appName");
inline const QString bundleIdentifier = QStringLiteral("bundleIdentifier");
inline const QString accessibilityData = QStringLiteral("accessibilityData");
inline const QString windowTitle = QStringLiteral("windowTitle");
inline const QString windowOwner = QStringLiteral("windowOwner");
inline const QString windowBounds = QStringLiteral("windowBounds");
} // namespace WindowInfoKey
