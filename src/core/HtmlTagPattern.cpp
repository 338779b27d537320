#include "core/HtmlTagPattern.h"

#include "core/HtmlTag.h"
#include "core/OpenElements.h"

#include <algorithm>
#include <array>

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool startsWithAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.sliced(at).startsWith(word, Qt::CaseInsensitive);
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
    next = skipHtmlSpaces(text, next);
    if (next >= text.size() || text[next] != u'=') {
        return -1;
    }
    next = skipHtmlSpaces(text, next + 1);
    if (next >= text.size() || !isQuote(text[next])) {
        return -1;
    }
    ++next;
    const bool network =
        startsWithAt(text, next, QLatin1StringView("http")) || startsWithAt(text, next, QLatin1StringView("//"));
    return network ? next : -1;
}

// What follows a construct that never ends.
constexpr qsizetype kSwallowsTheRest = -1;
constexpr qsizetype kRestInsideATag = -2;

// The construct whose "<" is at `at`: a comment, a tag (with the content and end tag of a
// raw-text element it opens) or a "<" that opens nothing.
struct Construct {
    HtmlTag tag;
    // Just past it; kSwallowsTheRest when a comment or raw-text element never ends,
    // kRestInsideATag when a tag never does.
    qsizetype end = kRestInsideATag;
};

// `open` holds the elements open at `at`; they decide whether a start tag there opens raw text
// (never in a drawing or formula) and whether "<![CDATA[" opens a CDATA section (only in one).
Construct readConstruct(QStringView html, qsizetype at, const OpenElements& open)
{
    const HtmlTag tag = HtmlTag::read(html, at, open.inForeignElement());
    if (tag.kind == HtmlTag::Kind::text) {
        return {tag, tag.end};
    }
    if (tag.end < 0) {
        return {tag, tag.kind == HtmlTag::Kind::comment ? kSwallowsTheRest : kRestInsideATag};
    }
    if (tag.kind != HtmlTag::Kind::start || !open.readsAsHtml(tag.name) || !holdsRawText(tag.name)) {
        return {tag, tag.end};
    }
    const qsizetype close = rawTextEndTag(html, tag.name, tag.end);
    if (close < 0) {
        return {tag, kSwallowsTheRest};
    }
    const qsizetype closeEnd = HtmlTag::read(html, close).end;
    return {tag, closeEnd < 0 ? kRestInsideATag : closeEnd};
}

// Where a character reference that runs to `limit` begins, looking back no further than `from`;
// -1 when the text before `limit` does not end in one.
qsizetype referenceStartBefore(QStringView html, qsizetype from, qsizetype limit)
{
    constexpr qsizetype kLongestReference = 40;
    const qsizetype earliest = std::max(from, limit - kLongestReference + 1);
    for (qsizetype at = limit - 1; at >= earliest; --at) {
        if (html[at] == u'&') {
            return at;
        }
        if (!html[at].isLetterOrNumber() && html[at] != u'#') {
            return -1;
        }
    }
    return -1;
}

// Where a cut at or before `limit` in text (no markup) that begins at `from` leaves no character
// and no character reference in two.
qsizetype textCut(QStringView html, qsizetype from, qsizetype limit)
{
    const qsizetype reference = referenceStartBefore(html, from + 1, limit);
    qsizetype cut = reference >= 0 ? reference : limit;
    if (html[cut - 1].isHighSurrogate()) {
        // The character goes with the next piece, or takes a piece of its own.
        cut = cut - 1 > from ? cut - 1 : cut + 1;
    }
    return cut;
}

// A place a piece may end at, and how the elements stood there.
struct PieceCut {
    qsizetype at = -1;
    qsizetype depth = 0;
    bool isLineEnd = false;
    qsizetype changes = 0;
};

// The places a piece that begins at `from` may end at, as the scan finds them in order: the best
// of those in the piece's second half, and the last of all.
class PieceCuts {
public:
    PieceCuts(qsizetype from, qsizetype length)
        : m_from(from)
        , m_secondHalf(from + length / 2)
    {
    }

    void offer(qsizetype at, bool isLineEnd, const OpenElements& open)
    {
        if (at <= m_from) {
            return;
        }
        // Nesting deeper than a page shows makes no difference to a cut.
        const PieceCut cut{at, std::min(open.depth(), OpenElements::kDeepestShown), isLineEnd, open.changeCount()};
        if (at >= m_last.at) {
            m_last = cut;
        }
        if (at >= m_secondHalf && (m_best.at < 0 || cut.depth < m_best.depth ||
                                   (cut.depth == m_best.depth && (isLineEnd || !m_best.isLineEnd)))) {
            m_best = cut;
        }
    }

    const PieceCut& chosen() const { return m_best.at >= 0 ? m_best : m_last; }

private:
    qsizetype m_from;
    qsizetype m_secondHalf;
    PieceCut m_best;
    PieceCut m_last;
};

// Whether a drawing or formula (svg, math) may open in `html` at or after `from`: whether a "<"
// there is followed by the name of either.
bool mayOpenForeignContent(QStringView html, qsizetype from)
{
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at + 1)) {
        if (startsWithAt(html, at + 1, QLatin1StringView("svg")) ||
            startsWithAt(html, at + 1, QLatin1StringView("math"))) {
            return true;
        }
    }
    return false;
}

// Where the element that swallows the rest of `html` begins, the search beginning at `from` with
// `open` holding the elements open there; -1 when none does. The tags before it are taken into
// `open`, each change let go as it is made when `settling` (none is to be taken back).
qsizetype swallowingStartTaking(QStringView html, qsizetype from, OpenElements& open, bool settling)
{
    // Without a drawing or formula, open or to come, no tag changes how those after it are read:
    // the elements need no following.
    const bool following = open.holdsForeignContent() || mayOpenForeignContent(html, from);
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at)) {
        const Construct construct = readConstruct(html, at, open);
        if (construct.end == kSwallowsTheRest) {
            return at;
        }
        if (construct.end == kRestInsideATag) {
            // The rest is inside this tag, and so not shown whatever it is.
            return -1;
        }
        if (following) {
            open.take(at, construct.tag);
            if (settling) {
                open.settle();
            }
        }
        at = construct.end;
    }
    return -1;
}

} // namespace

bool containsHtmlTag(QStringView text)
{
    // The first opening is enough: a ">" after any later opening is after this one too.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == u'<' && beginsTagName(text[at + 1])) {
            return text.indexOf(u'>', at + 2) >= 0;
        }
    }
    return false;
}

bool containsExternalResourceTag(QStringView html)
{
    qsizetype at = html.indexOf(u'<');
    while (at >= 0) {
        const qsizetype nameEnd = resourceElementNameEnd(html, skipHtmlSpaces(html, at + 1));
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

qsizetype swallowingStart(QStringView html)
{
    OpenElements open;
    return swallowingStartTaking(html, 0, open, true);
}

qsizetype swallowingStart(QStringView html, qsizetype from, OpenElements& open)
{
    const qsizetype changes = open.changeCount();
    const qsizetype start = swallowingStartTaking(html, from, open, false);
    open.rewind(changes);
    return start;
}

bool swallowsTheRest(QStringView html)
{
    return swallowingStart(html) >= 0;
}

qsizetype readStartTags(QStringView html, qsizetype from, OpenElements& open,
                        const std::function<void(qsizetype, const HtmlTag&, qsizetype)>& visit)
{
    // Without a drawing or formula, open or to come, no tag changes how those after it are read.
    const bool following = open.holdsForeignContent() || mayOpenForeignContent(html, from);
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at)) {
        const Construct construct = readConstruct(html, at, open);
        if (construct.end < 0) {
            return at;
        }
        if (following) {
            open.take(at, construct.tag);
            open.settle();
        }
        if (construct.tag.kind == HtmlTag::Kind::start) {
            visit(at, construct.tag, construct.end);
        }
        at = construct.end;
    }
    return html.size();
}

qsizetype markupPieceEnd(QStringView html, qsizetype from, qsizetype length, OpenElements& open)
{
    open.settle();
    const qsizetype limit = from + length;
    if (html.size() <= limit) {
        return html.size();
    }
    PieceCuts cuts(from, length);
    for (qsizetype at = from;;) {
        const qsizetype construct = html.indexOf(u'<', at);
        const qsizetype textEnd = construct < 0 || construct > limit ? limit : construct;
        // Only the last line end of a stretch of text can be the best place in it.
        const qsizetype lineBreak = html.sliced(at, textEnd - at).lastIndexOf(u'\n');
        if (lineBreak >= 0) {
            cuts.offer(at + lineBreak + 1, true, open);
        }
        if (textEnd == limit) {
            // Text runs across the limit.
            cuts.offer(textCut(html, std::max(at, from), limit), false, open);
            break;
        }
        cuts.offer(construct, false, open);
        const Construct read = readConstruct(html, construct, open);
        const qsizetype end = read.end;
        if (end < 0 || end > limit) {
            // A construct runs across the limit (or to the end): the piece ends before it, or when
            // nothing comes before it, with it.
            if (cuts.chosen().at > from) {
                break;
            }
            if (end < 0) {
                return html.size();
            }
            open.take(construct, read.tag);
            return end;
        }
        open.take(construct, read.tag);
        cuts.offer(end, false, open);
        at = end;
    }
    const PieceCut& cut = cuts.chosen();
    open.rewind(cut.changes);
    return cut.at;
}

qsizetype elementsHoldingContent(QStringView html, qsizetype from, qsizetype to, OpenElements& open)
{
    const qsizetype changes = open.changeCount();
    for (qsizetype at = skipHtmlSpaces(html, from); at < to && html[at] == u'<';) {
        const Construct construct = readConstruct(html, at, open);
        if (construct.end < 0) {
            break;
        }
        open.take(at, construct.tag);
        if (construct.tag.kind == HtmlTag::Kind::start) {
            // A start tag: what it ends is closed before it, what it opens holds content.
            break;
        }
        at = skipHtmlSpaces(html, construct.end);
    }
    const qsizetype holding = open.lowestDepthSince(changes);
    open.rewind(changes);
    return holding;
}

void takeTags(QStringView html, qsizetype from, qsizetype to, OpenElements& open)
{
    for (qsizetype at = html.indexOf(u'<', from); at >= 0 && at < to; at = html.indexOf(u'<', at)) {
        const Construct construct = readConstruct(html, at, open);
        if (construct.end < 0) {
            return;
        }
        open.take(at, construct.tag);
        at = construct.end;
    }
}

qsizetype wholeMarkupPrefix(QStringView html, qsizetype limit)
{
    if (html.size() <= limit) {
        return html.size();
    }
    const QStringView shown = html.first(html[limit - 1].isHighSurrogate() ? limit - 1 : limit);
    OpenElements open;
    qsizetype textStart = 0;
    for (qsizetype at = shown.indexOf(u'<'); at >= 0; at = shown.indexOf(u'<', textStart)) {
        // A "<" at the very end may open anything.
        const Construct construct = at + 1 < shown.size() ? readConstruct(shown, at, open) : Construct();
        if (construct.end < 0) {
            return at;
        }
        open.take(at, construct.tag);
        open.settle();
        textStart = construct.end;
    }
    const qsizetype reference = referenceStartBefore(shown, textStart, shown.size());
    return reference >= 0 ? reference : shown.size();
}

bool isRenderableMarkup(QStringView text)
{
    return containsHtmlTag(text) && !swallowsTheRest(text);
}
