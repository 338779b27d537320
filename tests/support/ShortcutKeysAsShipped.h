/*
 * Supplies a lookup from a shortcut's raw name to its key text, backed by one fixed table. A name
 * the table lacks gives nullopt, not an empty text.
 */
#pragma once

#include "platform/ShortcutText.h"

#include <QHash>

// The keys the texts name with the bindings a first start stores, as a user reads them.
inline ShortcutText shortcutKeysAsShipped()
{
    // Static, so the returned function uses it without a capture and stays valid after this call.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("magicCopy"), QStringLiteral("Alt+C")},
        {QStringLiteral("enrichedPaste"), QStringLiteral("Alt+V")},
        {QStringLiteral("showChat"), QStringLiteral("Alt+L")},
        {QStringLiteral("magicCopyScrolling"), QStringLiteral("Alt+Shift+C")},
        {QStringLiteral("castSpell"), QStringLiteral("Alt+S")},
        {QStringLiteral("createSession"), QStringLiteral("Alt+N")},
        {QStringLiteral("writeMode"), QStringLiteral("Alt+W")},
        {QStringLiteral("agentMode"), QStringLiteral("Alt+I")},
    };
    return [](const ShortcutName& name) -> std::optional<QString> {
        const auto found = keys.constFind(name.rawValue());
        return found != keys.constEnd() ? std::optional(*found) : std::nullopt;
    };
}
