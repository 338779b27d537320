#include "PasteContext.h"

std::optional<QString> textValue(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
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
