#pragma once

#include <QString>

#include <functional>
#include <span>

// The construct of markup that begins at a "<", read as a browser's tokenizer reads it, so that
// every scanner of generated markup agrees with the page on where tags are and what they name.
// A tag's name ends only at a tab, line feed, form feed, carriage return (a line feed to the
// tokenizer), space, "/" or ">": a vertical tab or a no-break space is part of it. Quoted
// attribute values are skipped whole, so a ">" in one ends nothing.
struct HtmlTag {
    enum class Kind {
        // A "<" that opens nothing: text.
        text,
        // A comment, or a declaration, instruction, CDATA section or malformed end tag read as one.
        comment,
        start,
        end,
    };

    // What begins at the "<" at `at` in `html`, inside an element of a drawing or formula (svg,
    // math) or not: only there does "<![CDATA[" open a section that runs to "]]>", anywhere else
    // it is a declaration that ends at the first ">".
    static HtmlTag read(QStringView html, qsizetype at, bool inForeignElement = false);

    Kind kind = Kind::text;
    // Just past the construct (its ">"); -1 when the text ends inside it.
    qsizetype end = -1;
    // Of a start or end tag, as written.
    QStringView name;
    // A start tag written to close itself, with "/>"; only foreign elements (in svg or math) do.
    bool selfClosing = false;
};

// Whether `c` separates a tag's name and attributes from one another. A carriage return is a line
// feed by the time the tokenizer sees it.
inline bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}
// Where the spaces from `at` end.
qsizetype skipHtmlSpaces(QStringView html, qsizetype at);
// Whether `c`, after a "<" (or "</"), begins a tag's name: an ASCII letter.
inline bool beginsTagName(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `c` in lower case when it is an ASCII letter. A browser lowers a tag's name in ASCII alone: the
// long s and the Kelvin sign stay what they are, and no name they are in is "noscript" or "link".
inline QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// Whether the tag name `name` is one of `names` (written in lower case), in any case of its ASCII
// letters.
bool isAnyOf(QStringView name, std::span<const QLatin1StringView> names);

// Whether the element `name`, opened where markup is read as HTML, holds raw text up to its own
// end tag (script, style, textarea...). In a drawing or formula none does, and a noscript never
// does: the page runs no script.
bool holdsRawText(QStringView name);
// Where the end tag of the raw-text element `name` begins at or after `from`; -1 when none does.
// In a script, a "<script" between a "<!--" and the next "-->" hides the first "</script" after
// it, as in a browser, where "<script><!--<script></script>x</script>" is one script.
qsizetype rawTextEndTag(QStringView html, QStringView name, qsizetype from);

// The value of the attribute `name` (letter case ignored) of the start tag `tag` as written, its
// quotes taken off; a null view when the tag has no such attribute.
QStringView attributeValue(QStringView tag, QLatin1StringView name);

// An attribute of a start tag as written: its name, its value with the quotes taken off (empty
// when it has none), and where it lies in the tag, from its name's start to just past its value's
// closing quote.
struct HtmlAttribute {
    QStringView name;
    QStringView value;
    qsizetype start = 0;
    qsizetype end = 0;
};
// Hands each attribute of the start tag `tag` (from its "<" to its ">") to `visit`, in order.
void forEachAttribute(QStringView tag, const std::function<void(const HtmlAttribute&)>& visit);
