#pragma once

#include "platform/PermissionProbe.h"

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

// The two things the desktop must allow: reading and driving other applications, and reading
// the screen.
enum class Permission { accessibility, screenRecording };
Q_DECLARE_METATYPE(Permission)

namespace Permissions {

inline const QList<Permission> all = {Permission::accessibility, Permission::screenRecording};

// Where the user learns to give the permission.
QUrl settingsURL(Permission permission, PermissionProbe& probe = PermissionProbe::shared());
QString symbolName(Permission permission);
QString symbolDescription(Permission permission);
// The symbol; views show symbolDescription() as its accessible description.
QIcon icon(Permission permission);

bool isGranted(Permission permission, PermissionProbe& probe = PermissionProbe::shared());
// Why the desktop does not allow it now; empty while it does.
QString missingReason(Permission permission, PermissionProbe& probe = PermissionProbe::shared());
// Asks the desktop for the permission, or shows the user how to give it.
void requestPermission(Permission permission, PermissionProbe& probe = PermissionProbe::shared());

} // namespace Permissions
