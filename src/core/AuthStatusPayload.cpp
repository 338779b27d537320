/*
 * Turns the two sign-in flags into the map a notification carries and back, with the same two keys
 * on both sides.
 */
#include "AuthStatusPayload.h"

namespace {

const QString isAuthenticatedKey = QStringLiteral("isAuthenticated");
const QString isCompletedKey = QStringLiteral("isCompleted");

} // namespace

QVariantMap AuthStatusPayload::toUserInfo() const
{
    return {{isAuthenticatedKey, isAuthenticated}, {isCompletedKey, isCompleted}};
}

std::optional<AuthStatusPayload> AuthStatusPayload::from(const QVariantMap& userInfo)
{
    const QVariant authenticated = userInfo.value(isAuthenticatedKey);
    const QVariant completed = userInfo.value(isCompletedKey);
    // Tests the type because toBool would also convert other values, such as the number 1. A
    // missing key gives an invalid QVariant, which fails here too.
    if (authenticated.typeId() != QMetaType::Bool || completed.typeId() != QMetaType::Bool)
        return std::nullopt;
    return AuthStatusPayload{authenticated.toBool(), completed.toBool()};
}
