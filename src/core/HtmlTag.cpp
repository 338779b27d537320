#include "core/HtmlTag.h"

#include <array>
#include <utility>

namespace {

bool endsName(QChar c)
{
    return isHtmlSpace(c) || c == u'/' || c == u'>';
}

bool startsWithAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.sliced(at).startsWith(word, Qt::CaseInsensitive);
}

// Whether `written` is the tag name `name`, in any case of its ASCII letters.
template <typename Name> bool isName(QStringView written, Name name)
{
    if (written.size() != name.size()) {
        return false;
    }
    for (qsizetype index = 0; index < written.size(); ++index) {
        if (asciiLower(written[index]) != asciiLower(QChar(name.at(index)))) {
            return false;
        }
    }
    return true;
}

// Whether the tag name `name` is written at `at`, followed by what ends a name.
bool nameAt(QStringView text, qsizetype at, QStringView name)
{
    const qsizetype after = at + name.size();
    return after < text.size() && isName(text.sliced(at, name.size()), name) && endsName(text[after]);
}

// Where the end tag of a script begins at or after `from`. From a "<!--" in its text to the next
// "-->", a "<script" hides the first "</script" after it, which ends that one alone: a browser's
// tokenizer reads it so, for the old habit of writing a script into the page from a script.
qsizetype scriptEndTag(QStringView text, qsizetype from)
{
    constexpr QStringView script(u"script");
    enum class Escape { none, escaped, hidingEndTag };
    Escape escape = Escape::none;
    for (qsizetype at = from; at < text.size(); ++at) {
        if (text[at] == u'-' && escape != Escape::none && text.sliced(at).startsWith(u"-->")) {
            escape = Escape::none;
            at += 2;
        } else if (text[at] != u'<') {
            continue;
        } else if (escape == Escape::none && text.sliced(at).startsWith(u"<!--")) {
            // Its own dashes can end the escape: "<!-->" is whole.
            escape = Escape::escaped;
            ++at;
        } else if (at + 1 < text.size() && text[at + 1] == u'/' && nameAt(text, at + 2, script)) {
            if (escape != Escape::hidingEndTag) {
                return at;
            }
            escape = Escape::escaped;
        } else if (escape == Escape::escaped && nameAt(text, at + 1, script)) {
            escape = Escape::hidingEndTag;
        }
    }
    return -1;
}

qsizetype nameEnd(QStringView text, qsizetype at)
{
    while (at < text.size() && !endsName(text[at])) {
        ++at;
    }
    return at;
}

// Walks the attributes of a tag from the end of its name at `at`, each given to `visit` with its
// value (a value runs to its closing quote when it opens with one, else to a space or ">") and
// where it ends.
// Returns where the tag ends, just past its ">", and whether a "/" just before that ">" closes
// it; an end of -1 when the text ends first.
template <typename Visit> std::pair<qsizetype, bool> walkAttributes(QStringView text, qsizetype at, Visit visit)
{
    qsizetype i = at;
    for (;;) {
        i = skipHtmlSpaces(text, i);
        if (i >= text.size()) {
            return {-1, false};
        }
        if (text[i] == u'>') {
            return {i + 1, false};
        }
        if (text[i] == u'/') {
            if (i + 1 < text.size() && text[i + 1] == u'>') {
                return {i + 2, true};
            }
            ++i;
            continue;
        }
        // An attribute's name; an "=" in front of it belongs to it.
        const qsizetype nameStart = i;
        ++i;
        while (i < text.size() && !endsName(text[i]) && text[i] != u'=') {
            ++i;
        }
        const QStringView name = text.sliced(nameStart, i - nameStart);
        i = skipHtmlSpaces(text, i);
        if (i >= text.size() || text[i] != u'=') {
            visit(name, QStringView(u""), nameStart + name.size());
            continue;
        }
        i = skipHtmlSpaces(text, i + 1);
        if (i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
            const qsizetype closingQuote = text.indexOf(text[i], i + 1);
            if (closingQuote < 0) {
                return {-1, false};
            }
            visit(name, text.sliced(i + 1, closingQuote - i - 1), closingQuote + 1);
            i = closingQuote + 1;
            continue;
        }
        // An unquoted value holds any "/" in it: "<a href=x/>" does not close itself.
        const qsizetype valueStart = i;
        while (i < text.size() && !isHtmlSpace(text[i]) && text[i] != u'>') {
            ++i;
        }
        visit(name, text.sliced(valueStart, i - valueStart), i);
    }
}

// Where the comment opening at `at` ("<!--") ends, just past its "-->" (or "--!>"); -1 when it
// never does.
qsizetype commentEnd(QStringView text, qsizetype at)
{
    const qsizetype body = at + 4;
    // "<!-->" and "<!--->" are whole, empty comments.
    if (startsWithAt(text, body, QLatin1StringView(">"))) {
        return body + 1;
    }
    if (startsWithAt(text, body, QLatin1StringView("->"))) {
        return body + 2;
    }
    for (qsizetype dashes = text.indexOf(u"--", body); dashes >= 0; dashes = text.indexOf(u"--", dashes + 1)) {
        if (startsWithAt(text, dashes + 2, QLatin1StringView(">"))) {
            return dashes + 3;
        }
        if (startsWithAt(text, dashes + 2, QLatin1StringView("!>"))) {
            return dashes + 4;
        }
    }
    return -1;
}

HtmlTag comment(qsizetype end)
{
    return {HtmlTag::Kind::comment, end, {}, false};
}

HtmlTag tag(QStringView html, HtmlTag::Kind kind, qsizetype nameStart)
{
    const qsizetype afterName = nameEnd(html, nameStart);
    const auto [end, selfClosing] = walkAttributes(html, afterName, [](QStringView, QStringView, qsizetype) {});
    return {kind, end, html.sliced(nameStart, afterName - nameStart), selfClosing && kind == HtmlTag::Kind::start};
}

} // namespace

HtmlTag HtmlTag::read(QStringView html, qsizetype at, bool inForeignElement)
{
    if (at + 1 >= html.size()) {
        return {Kind::text, at + 1, {}, false};
    }
    const QChar next = html[at + 1];
    if (beginsTagName(next)) {
        return tag(html, Kind::start, at + 1);
    }
    if (next == u'/') {
        if (at + 2 >= html.size()) {
            // The text ends before it tells an end tag from a comment.
            return {Kind::end, -1, {}, false};
        }
        if (beginsTagName(html[at + 2])) {
            return tag(html, Kind::end, at + 2);
        }
    } else if (startsWithAt(html, at, QLatin1StringView("<!--"))) {
        return comment(commentEnd(html, at));
    } else if (inForeignElement && html.sliced(at).startsWith(u"<![CDATA[")) {
        // Text, up to "]]>": a ">" in it ends nothing.
        const qsizetype close = html.indexOf(u"]]>", at + 9);
        return comment(close < 0 ? -1 : close + 3);
    } else if (next != u'!' && next != u'?') {
        return {Kind::text, at + 1, {}, false};
    }
    // A declaration, instruction or malformed end tag, up to the next ">".
    const qsizetype close = html.indexOf(u'>', at + 2);
    return comment(close < 0 ? -1 : close + 1);
}

bool isAnyOf(QStringView name, std::span<const QLatin1StringView> names)
{
    for (QLatin1StringView candidate : names) {
        if (isName(name, candidate)) {
            return true;
        }
    }
    return false;
}

qsizetype skipHtmlSpaces(QStringView html, qsizetype at)
{
    while (at < html.size() && isHtmlSpace(html[at])) {
        ++at;
    }
    return at;
}

bool holdsRawText(QStringView name)
{
    // A noscript holds markup: the page runs no script, and Qt's parser reads it so as well.
    static constexpr std::array names = {
        QLatin1StringView("script"),   QLatin1StringView("style"),    QLatin1StringView("title"),
        QLatin1StringView("textarea"), QLatin1StringView("xmp"),      QLatin1StringView("iframe"),
        QLatin1StringView("noembed"),  QLatin1StringView("noframes"), QLatin1StringView("plaintext")};
    return isAnyOf(name, names);
}

qsizetype rawTextEndTag(QStringView html, QStringView name, qsizetype from)
{
    if (isName(name, QLatin1StringView("plaintext"))) {
        // Nothing ends it: the rest is its text.
        return -1;
    }
    if (isName(name, QLatin1StringView("script"))) {
        return scriptEndTag(html, from);
    }
    for (qsizetype at = html.indexOf(u"</", from); at >= 0; at = html.indexOf(u"</", at + 2)) {
        if (nameAt(html, at + 2, name)) {
            return at;
        }
    }
    return -1;
}

QStringView attributeValue(QStringView tag, QLatin1StringView name)
{
    QStringView found;
    bool seen = false;
    walkAttributes(tag, nameEnd(tag, 1), [&](QStringView attribute, QStringView value, qsizetype) {
        // The first of two attributes of one name is the one that counts.
        if (!seen && attribute.compare(name, Qt::CaseInsensitive) == 0) {
            found = value;
            seen = true;
        }
    });
    return found;
}

void forEachAttribute(QStringView tag, const std::function<void(const HtmlAttribute&)>& visit)
{
    walkAttributes(tag, nameEnd(tag, 1), [&](QStringView name, QStringView value, qsizetype end) {
        visit({name, value, name.data() - tag.data(), end});
    });
}
