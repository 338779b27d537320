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

// Whether an element in `html` would take the rest of it out of view: a comment, or a script,
// style, title, textarea or other element whose content is raw text, that opens and never
// closes (a browser shows nothing of what follows, or shows it as that element's own text).
// Tags are read as a browser reads them: quoted attribute values are skipped, and the text after
// an opening tag that never ends is part of that tag.
bool swallowsTheRest(QStringView html);
// Where the element that swallows the rest of `html` begins; -1 when none does.
qsizetype swallowingStart(QStringView html);

// Where a piece of `html` that begins at `from`, outside any tag, comment or raw-text element,
// ends when it is to be about `length` long and parsed on its own as the whole would be: at a
// line end in text near the length where there is one, else between two tags or in text, never
// inside a tag, a comment, a raw-text element, a character reference or a character. A single
// construct longer than `length` makes a piece of its own; one that never ends takes the rest.
qsizetype markupPieceEnd(QStringView html, qsizetype from, qsizetype length);

// Whether `text` is markup to render: it holds a tag, and nothing in it swallows the rest. Text
// that fails either test is shown and pasted as the text it is, so none of it goes missing.
bool isRenderableMarkup(QStringView text);
