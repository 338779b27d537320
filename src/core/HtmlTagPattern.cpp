#include "core/HtmlTagPattern.h"

#include <array>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool startsWithAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.sliced(at).startsWith(word, Qt::CaseInsensitive);
}

qsizetype skipSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    return at;
}

// Where the name of a resource-loading element ends when one begins at `at`, else -1. Only the
// name's beginning counts: "<scripts" opens one as well.
qsizetype resourceElementNameEnd(QStringView text, qsizetype at)
{
    static constexpr std::array names = {QLatin1StringView("script"), QLatin1StringView("link"),
                                         QLatin1StringView("img"),    QLatin1StringView("iframe"),
                                         QLatin1StringView("audio"),  QLatin1StringView("video")};
    for (QLatin1StringView name : names) {
        if (startsWithAt(text, at, name)) {
            return at + name.size();
        }
    }
    return -1;
}

// Where the quoted address begins when a src or href attribute holding a network address starts
// at `at` (the address's first character, after its quote), else -1.
qsizetype networkAddressStart(QStringView text, qsizetype at)
{
    qsizetype next = -1;
    if (startsWithAt(text, at, QLatin1StringView("src"))) {
        next = at + 3;
    } else if (startsWithAt(text, at, QLatin1StringView("href"))) {
        next = at + 4;
    } else {
        return -1;
    }
    next = skipSpaces(text, next);
    if (next >= text.size() || text[next] != u'=') {
        return -1;
    }
    next = skipSpaces(text, next + 1);
    if (next >= text.size() || !isQuote(text[next])) {
        return -1;
    }
    ++next;
    const bool network =
        startsWithAt(text, next, QLatin1StringView("http")) || startsWithAt(text, next, QLatin1StringView("//"));
    return network ? next : -1;
}

bool endsName(QChar c)
{
    return isSpace(c) || c == u'/' || c == u'>';
}

// Where the tag whose "<" is at `at` ends, just past its ">"; -1 when the text ends first. Its
// name, then attributes: a value runs to its closing quote when it opens with one, else to a
// space or ">".
qsizetype tagEnd(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < text.size() && !endsName(text[i])) {
        ++i;
    }
    for (;;) {
        i = skipSpaces(text, i);
        if (i >= text.size()) {
            return -1;
        }
        if (text[i] == u'>') {
            return i + 1;
        }
        if (text[i] == u'/') {
            ++i;
            continue;
        }
        // An attribute's name; an "=" in front of it belongs to it.
        ++i;
        while (i < text.size() && !endsName(text[i]) && text[i] != u'=') {
            ++i;
        }
        i = skipSpaces(text, i);
        if (i >= text.size() || text[i] != u'=') {
            continue;
        }
        i = skipSpaces(text, i + 1);
        if (i < text.size() && isQuote(text[i])) {
            const qsizetype closingQuote = text.indexOf(text[i], i + 1);
            if (closingQuote < 0) {
                return -1;
            }
            i = closingQuote + 1;
            continue;
        }
        while (i < text.size() && !isSpace(text[i]) && text[i] != u'>') {
            ++i;
        }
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

// Elements whose content is raw text up to their own end tag. Plaintext has none.
bool holdsRawText(QStringView name)
{
    static constexpr std::array names = {QLatin1StringView("script"),   QLatin1StringView("style"),
                                         QLatin1StringView("title"),    QLatin1StringView("textarea"),
                                         QLatin1StringView("xmp"),      QLatin1StringView("iframe"),
                                         QLatin1StringView("noembed"),  QLatin1StringView("noframes"),
                                         QLatin1StringView("noscript"), QLatin1StringView("plaintext")};
    for (QLatin1StringView candidate : names) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Where the end tag of the raw-text element `name` begins at or after `from`; -1 when none does.
// Only the name followed by a space, "/" or ">" ends the element.
qsizetype rawTextEndTag(QStringView text, QStringView name, qsizetype from)
{
    for (qsizetype at = text.indexOf(u"</", from); at >= 0; at = text.indexOf(u"</", at + 2)) {
        const qsizetype after = at + 2 + name.size();
        if (after < text.size() && text.sliced(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            endsName(text[after])) {
            return at;
        }
    }
    return -1;
}

} // namespace

bool containsHtmlTag(QStringView text)
{
    // The first opening is enough: a ">" after any later opening is after this one too.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == u'<' && isAsciiLetter(text[at + 1])) {
            return text.indexOf(u'>', at + 2) >= 0;
        }
    }
    return false;
}

bool containsExternalResourceTag(QStringView html)
{
    qsizetype at = html.indexOf(u'<');
    while (at >= 0) {
        const qsizetype nameEnd = resourceElementNameEnd(html, skipSpaces(html, at + 1));
        if (nameEnd < 0) {
            at = html.indexOf(u'<', at + 1);
            continue;
        }
        // The attribute has to begin before the tag's first ">". Every later opening before that
        // ">" sees a part of the same stretch, so the search goes on after it.
        const qsizetype tagEnd = html.indexOf(u'>', nameEnd);
        if (tagEnd < 0) {
            return false;
        }
        for (qsizetype attribute = nameEnd; attribute < tagEnd; ++attribute) {
            const qsizetype address = networkAddressStart(html, attribute);
            if (address < 0) {
                continue;
            }
            // The address runs to the next quote, and a ">" has to follow somewhere after it.
            // When either is missing here, it is missing after every later address as well.
            qsizetype closingQuote = address;
            while (closingQuote < html.size() && !isQuote(html[closingQuote])) {
                ++closingQuote;
            }
            return closingQuote < html.size() && html.indexOf(u'>', closingQuote + 1) >= 0;
        }
        at = html.indexOf(u'<', tagEnd + 1);
    }
    return false;
}

bool swallowsTheRest(QStringView html)
{
    qsizetype at = html.indexOf(u'<');
    while (at >= 0 && at + 1 < html.size()) {
        const QChar next = html[at + 1];
        qsizetype end = at + 1;
        if (startsWithAt(html, at, QLatin1StringView("<!--"))) {
            end = commentEnd(html, at);
        } else if (next == u'!' || next == u'?' ||
                   (next == u'/' && at + 2 < html.size() && !isAsciiLetter(html[at + 2]))) {
            // A bogus comment, up to the next ">".
            end = html.indexOf(u'>', at + 2);
            end = end < 0 ? -1 : end + 1;
        } else if (isAsciiLetter(next) || next == u'/') {
            end = tagEnd(html, at);
            if (end < 0) {
                // The rest is inside this tag, and so not shown whatever it is.
                return false;
            }
            const QStringView name = html.sliced(at + 1, end - at - 1);
            qsizetype nameLength = 0;
            while (nameLength < name.size() && !endsName(name[nameLength])) {
                ++nameLength;
            }
            if (next != u'/' && holdsRawText(name.first(nameLength))) {
                if (name.first(nameLength).compare(QLatin1StringView("plaintext"), Qt::CaseInsensitive) == 0) {
                    return true;
                }
                const qsizetype close = rawTextEndTag(html, name.first(nameLength), end);
                if (close < 0) {
                    return true;
                }
                end = tagEnd(html, close);
                if (end < 0) {
                    return false;
                }
            }
        }
        if (end < 0) {
            return true;
        }
        at = html.indexOf(u'<', end);
    }
    return false;
}

bool isRenderableMarkup(QStringView text)
{
    return containsHtmlTag(text) && !swallowsTheRest(text);
}
