#pragma once

#include <QString>
#include <QVariantMap>

// What the accessibility reader found out about the front application: "current_text_area" (a
// record of texts) and "browser_url" (text). Serialised as JSON by its readers.
using AccessibilityInfo = QVariantMap;

namespace AccessibilityInfoKey {
inline const QString currentTextArea = QStringLiteral("current_text_area");
inline const QString browserURL = QStringLiteral("browser_url");
} // namespace AccessibilityInfoKey
