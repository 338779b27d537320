#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// What a feature tip's desktop notification carries, so that the user's answer can be followed.
struct FeatureTipPayload {
    // The usage action the tip is about, "unknown" when an answer does not name one.
    QString feature;
    // The page the tip leads to, as given; empty when an answer carries none.
    QString url;
    // The tip's name; the sample tip has none.
    std::optional<QString> reminderType;

    QVariantMap toUserInfo() const;
    // Takes only text entries: anything else reads as missing.
    static FeatureTipPayload from(const QVariantMap& userInfo);
};
