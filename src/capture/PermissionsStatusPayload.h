#pragma once

#include "Permission.h"

#include <QList>
#include <QVariantMap>
#include <optional>

// What "PermissionsStatusDidChange" carries.
struct PermissionsStatusPayload {
    QList<Permission> missingPermissions;

    QVariantMap toUserInfo() const;
    // None unless the missing permissions are there as a list of permissions.
    static std::optional<PermissionsStatusPayload> from(const QVariantMap& userInfo);
};
