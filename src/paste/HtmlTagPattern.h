#pragma once

#include <QString>

// Whether `text` holds a tag anywhere, which makes it HTML for the pasteboard: a "<", an ASCII
// letter, then a ">" anywhere after it. Linear in the length of the text, so a streamed chunk
// full of "<" cannot stall the caller.
bool containsHtmlTag(QStringView text);
