/*
 * Carries a tip through a notification's key-value map and back, with one set of keys for both
 * directions so that whatever is written can be read again.
 */
#include "FeatureTipPayload.h"

namespace {

const QString featureKey = QStringLiteral("feature");
const QString urlKey = QStringLiteral("url");
const QString reminderTypeKey = QStringLiteral("reminder_type");

std::optional<QString> textEntry(const QVariantMap& userInfo, const QString& key)
{
    const QVariant value = userInfo.value(key);
    // The exact type is tested, so a number is refused rather than converted to text; an absent
    // key gives an invalid variant and fails the same test.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

QVariantMap FeatureTipPayload::toUserInfo() const
{
    QVariantMap userInfo{{featureKey, feature}, {urlKey, url}};
    if (reminderType)
        userInfo.insert(reminderTypeKey, *reminderType);
    return userInfo;
}

FeatureTipPayload FeatureTipPayload::from(const QVariantMap& userInfo)
{
    return FeatureTipPayload{textEntry(userInfo, featureKey).value_or(QStringLiteral("unknown")),
                             textEntry(userInfo, urlKey).value_or(QString()), textEntry(userInfo, reminderTypeKey)};
}
