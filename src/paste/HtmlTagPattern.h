#pragma once

#include <QString>

// A "<", a letter, letters or digits, anything but ">", then ">".
inline constexpr QStringView kHtmlTagPattern = u"<[A-Za-z][A-Za-z0-9]*[^>]*>";

// Whether `text` holds a tag anywhere, which makes it HTML for the pasteboard.
bool containsHtmlTag(const QString& text);
