#pragma once

#include <QString>

// How generated text is recognised as markup. Each test is one pass over the text, whatever its
// shape: a streamed chunk or an agent's answer full of "<" and no ">" cannot stall the caller the
// way a backtracking pattern does.

// Whether `text` holds a tag anywhere, which makes it HTML: a "<", an ASCII letter, then a ">"
// anywhere after it.
bool containsHtmlTag(QStringView text);

// Whether `html` opens a script, link, img, iframe, audio or video tag (letter case ignored,
// spaces allowed after the "<") whose src or href attribute is a quoted address beginning with
// http, https or "//", before the tag's ">": markup that would load from the network.
bool containsExternalResourceTag(QStringView html);
