#pragma once

#include <QString>

// Text made safe inside HTML markup and attribute values: & < > " ' become entities, the
// ampersand first so nothing is escaped twice.
QString escapeHTML(const QString& text);

// The text that escapeHTML() made safe: the five entities it writes back to their characters, the
// ampersand last.
QString unescapeHTML(const QString& html);

// Text made safe inside a single-quoted script literal: backslash and both quotes escaped, line
// breaks, tabs and the two Unicode separators (which end a line in script) spelled as escapes.
QString escapeForJavaScript(const QString& text);
