/*
 * Reads optional text out of the loosely typed window record and decides from the application and
 * the focused field what Tab will do.
 */
#include "PasteContext.h"

#include "capture/BrowserKind.h"
#include "platform/AccessibleElement.h"

std::optional<QString> textValue(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    // Nothing is converted: a number 5 counts as absent, not as "5".
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> PasteContext::windowTitle() const
{
    return textValue(activeWindowInfo, WindowInfoKey::windowTitle);
}

std::optional<QString> PasteContext::appName() const
{
    return textValue(activeWindowInfo, WindowInfoKey::appName);
}

bool PasteContext::tabKeyMovesFocus() const
{
    const std::optional<QString> identifier = bundleId ? bundleId : targetApp.bundleIdentifier;
    // A known browser settles the answer without a look at the field.
    if (identifier && BrowserKinds::fromRawValue(*identifier)) {
        return true;
    }
    const QVariantMap field = activeWindowInfo.value(WindowInfoKey::accessibilityData)
                                  .toMap()
                                  .value(AccessibilityInfoKey::currentTextArea)
                                  .toMap();
    const std::optional<QString> role = textValue(field, QStringLiteral("role"));
    // Missing data yields empty maps and no role, which equals neither constant, so the answer is
    // false.
    return role == AccessibleRole::textField || role == AccessibleRole::comboBox;
}
