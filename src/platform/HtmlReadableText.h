#pragma once

#include <QString>

// What a reader of `html` sees, as plain text: tags rendered out, entities decoded, white space
// collapsed, and a line break for each <br> and between paragraphs and list items, as browsers
// put on the clipboard when their rendered HTML is copied. Images leave nothing behind.
QString htmlReadableText(const QString& html);
