/*
 * Packs the missing permissions into a notification's map and unpacks them under the same key.
 */
#include "PermissionsStatusPayload.h"

namespace {

const QString missingPermissionsKey = QStringLiteral("missingPermissions");

} // namespace

QVariantMap PermissionsStatusPayload::toUserInfo() const
{
    return {{missingPermissionsKey, QVariant::fromValue(missingPermissions)}};
}

std::optional<PermissionsStatusPayload> PermissionsStatusPayload::from(const QVariantMap& userInfo)
{
    const QVariant missing = userInfo.value(missingPermissionsKey);
    // An absent key yields an invalid QVariant, which fails this type check too. An empty list
    // passes and means nothing is missing.
    if (missing.metaType() != QMetaType::fromType<QList<Permission>>())
        return std::nullopt;
    return PermissionsStatusPayload{missing.value<QList<Permission>>()};
}
