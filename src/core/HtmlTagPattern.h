#pragma once

#include <QString>

#include <functional>

class OpenElements;
struct HtmlTag;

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

// Whether an element in `html` would take the rest of it out of view: a comment, a CDATA section
// in a drawing or formula, or a script, style, title, textarea or other element whose content is
// raw text (outside a drawing or formula), that opens and never closes (a browser shows nothing
// of what follows, or shows it as that element's own text). Tags are read as a browser reads
// them: quoted attribute values are skipped, and the text after an opening tag that never ends is
// part of that tag.
bool swallowsTheRest(QStringView html);
// Where the element that swallows the rest of `html` begins; -1 when none does.
qsizetype swallowingStart(QStringView html);
// The same, the search beginning at `from`, outside any tag, comment or raw-text element, with
// `open` holding the elements open there, when nothing before it swallows. `open` is left as it
// was.
qsizetype swallowingStart(QStringView html, qsizetype from, OpenElements& open);

// Reads `html` from `from` (outside any tag, comment or raw-text element) as swallowingStart reads
// it, `open` holding the elements open there, and hands each start tag to `visit` with where its
// "<" is and where it ends with the text and end tag of a raw-text element it opens, `open`
// holding the elements open just after it. `open` takes in the tags read while a drawing or
// formula is open or may open after `from`: no other element changes how the markup after it is
// read. Returns where the reading stopped: at the "<" of a construct that does not end (a tag, or
// a comment or raw-text element that swallows the rest), else at the text's end.
qsizetype readStartTags(QStringView html, qsizetype from, OpenElements& open,
                        const std::function<void(qsizetype, const HtmlTag&, qsizetype)>& visit);

// Where a piece of `html` that begins at `from`, outside any tag, comment or raw-text element,
// ends when it is to be about `length` long and parsed on its own: never inside a tag, a comment,
// a raw-text element, a character reference or a character. Of the places in its second half it
// takes the one with the fewest elements open (a cut tears the fewest apart there), of those a
// line end in text, else the last; without one there, the last place before the length. A single
// construct longer than `length` makes a piece of its own; one that never ends takes the rest.
// `open` holds the elements open at `from` and is left holding those open at the piece's end,
// its changes since `from` noted so that they can be taken back.
qsizetype markupPieceEnd(QStringView html, qsizetype from, qsizetype length, OpenElements& open);

// How many of the elements `open` at `from` (outside any tag, comment or raw-text element) hold
// any of the markup up to `to`: the end tags, and the start tags that end open elements, that
// come before its first text or element close the rest, which so need not be opened again there.
// `open` is left as it was.
qsizetype elementsHoldingContent(QStringView html, qsizetype from, qsizetype to, OpenElements& open);
// Takes the tags of `html` from `from` to `to` (both outside any tag, comment or raw-text
// element) into `open`.
void takeTags(QStringView html, qsizetype from, qsizetype to, OpenElements& open);

// The longest start of `html`, at most `limit` long, that leaves no tag, comment, raw-text
// element, character reference or character cut in two. A construct that does not end within
// `limit` is left out whole, so nothing beyond `limit` is read.
qsizetype wholeMarkupPrefix(QStringView html, qsizetype limit);

// Whether `text` is markup to render: it holds a tag, and nothing in it swallows the rest. Text
// that fails either test is shown and pasted as the text it is, so none of it goes missing.
bool isRenderableMarkup(QStringView text);
