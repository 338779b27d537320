/*
 * Packs a connection status into a variant map and reads it back, both under one shared key.
 */
#include "APIConnectionStatusPayload.h"

namespace {

const QString statusKey = QStringLiteral("status");

} // namespace

QVariantMap APIConnectionStatusPayload::toUserInfo() const
{
    return {{statusKey, QVariant::fromValue(status)}};
}

std::optional<APIConnectionStatusPayload> APIConnectionStatusPayload::from(const QVariantMap& userInfo)
{
    const QVariant status = userInfo.value(statusKey);
    // A missing key gives an invalid variant, which value() would turn into healthy, the enum's
    // zero.
    if (status.metaType() != QMetaType::fromType<APIConnectionStatus>())
        return std::nullopt;
    return APIConnectionStatusPayload{status.value<APIConnectionStatus>()};
}
