#pragma once

#include "APIConnectionStatus.h"

#include <QVariantMap>
#include <optional>

// What "APIConnectionStatusDidChange" carries.
struct APIConnectionStatusPayload {
    APIConnectionStatus status = APIConnectionStatus::unhealthy;

    QVariantMap toUserInfo() const;
    // None unless the status is there as a status.
    static std::optional<APIConnectionStatusPayload> from(const QVariantMap& userInfo);
};
