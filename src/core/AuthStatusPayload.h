#pragma once

#include <QVariantMap>
#include <optional>

// What "AuthStatusDidChange" carries.
struct AuthStatusPayload {
    bool isAuthenticated = false;
    bool isCompleted = false;

    QVariantMap toUserInfo() const;
    // None unless both flags are there as booleans.
    static std::optional<AuthStatusPayload> from(const QVariantMap& userInfo);
};
