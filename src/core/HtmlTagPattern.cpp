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
