/*
 * Maps each permission to its texts and icon, and to the matching call on the probe. Nothing is
 * cached here, so each question about a grant goes to the probe again.
 */
#include "Permission.h"

namespace Permissions {

// The permission is ignored: both share the probe's one help page.
QUrl settingsURL(Permission, PermissionProbe& probe)
{
    return probe.helpPage();
}

QString symbolName(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return QStringLiteral("keyboard");
    case Permission::screenRecording:
        return QStringLiteral("rectangle.on.rectangle");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new permission is not handled in the switch.
    return QString();
}

QString symbolDescription(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return QStringLiteral("Accessibility Permission");
    case Permission::screenRecording:
        return QStringLiteral("Screen Capture Permission");
    }
    return QString();
}

QIcon icon(Permission permission)
{
    // The symbol from the application's icons, else the icon theme's picture of the same thing.
    const QString themeName =
        permission == Permission::accessibility ? QStringLiteral("input-keyboard") : QStringLiteral("video-display");
    // fromTheme returns its second argument when the first name is not found; if neither is, the
    // icon is null.
    return QIcon::fromTheme(symbolName(permission), QIcon::fromTheme(themeName));
}

bool isGranted(Permission permission, PermissionProbe& probe)
{
    switch (permission) {
    case Permission::accessibility:
        return probe.isAccessibilityGranted();
    case Permission::screenRecording:
        return probe.isScreenRecordingGranted();
    }
    // A value outside the enumeration counts as not granted.
    return false;
}

QString missingReason(Permission permission, PermissionProbe& probe)
{
    switch (permission) {
    case Permission::accessibility:
        return probe.accessibilityMissingReason();
    case Permission::screenRecording:
        return probe.screenRecordingMissingReason();
    }
    return QString();
}

void requestPermission(Permission permission, PermissionProbe& probe)
{
    switch (permission) {
    case Permission::accessibility:
        probe.requestAccessibility();
        break;
    case Permission::screenRecording:
        probe.requestScreenRecording();
        break;
    }
}

} // namespace Permissions
