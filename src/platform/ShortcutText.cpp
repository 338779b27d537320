/*
 * Gets a shortcut's keys through a replaceable function and puts a fixed phrase in their place
 * when there are none.
 */
#include "ShortcutText.h"

std::optional<QString> ShortcutTexts::keys(const ShortcutText& text, const ShortcutName& name)
{
    // Calling an empty std::function would throw, hence the test.
    return text ? text(name) : std::nullopt;
}

QString ShortcutTexts::inSentence(const std::optional<QString>& keys)
{
    return keys.value_or(QStringLiteral("(no shortcut set)"));
}

QString ShortcutTexts::inSentence(const ShortcutText& text, const ShortcutName& name)
{
    return inSentence(keys(text, name));
}
