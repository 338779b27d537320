/*
 * Follows start and end tags to keep a stack of the HTML elements open at a point in the markup,
 * and can write start tags that open them again. take() turns each tag's name into a number,
 * closes what the tag ends and pushes what it opens. These pushes and pops are logged in
 * m_changes, which lets rewind() return to an earlier state and lowestDepthSince() tell how far
 * the stack had shrunk. m_positions mirrors the stack by name, so scope checks need not walk it.
 * Tags must come in document order.
 */
#include "core/OpenElements.h"

#include "core/ForeignContent.h"

#include <algorithm>
#include <array>

namespace {

// The elements the rules name, in the order of kKnown.
enum Name : int {
    kA,
    kAddress,
    kApplet,
    kArea,
    kArticle,
    kAside,
    kBase,
    kBlockquote,
    kBody,
    kBr,
    kButton,
    kCaption,
    kCenter,
    kCol,
    kDd,
    kDetails,
    kDialog,
    kDir,
    kDiv,
    kDl,
    kDt,
    kEmbed,
    kFieldset,
    kFigcaption,
    kFigure,
    kFooter,
    kForm,
    kFrameset,
    kH1,
    kH2,
    kH3,
    kH4,
    kH5,
    kH6,
    kHead,
    kHeader,
    kHgroup,
    kHr,
    kHtml,
    kImg,
    kInput,
    kLi,
    kLink,
    kListing,
    kMain,
    kMarquee,
    kMath,
    kMenu,
    kMeta,
    kNav,
    kObject,
    kOl,
    kOption,
    kP,
    kParam,
    kPre,
    kSection,
    kSource,
    kSummary,
    kSvg,
    kTable,
    kTbody,
    kTd,
    kTemplate,
    kTfoot,
    kTh,
    kThead,
    kTr,
    kTrack,
    kUl,
    kWbr,
    // Sizes kKnown and is also the first number handed to a name outside this list.
    kKnownCount
};

enum Trait : unsigned {
    kNone = 0,
    // Has no content and no end tag.
    kVoid = 1,
    // A tag of it is dropped where markup is put into a page.
    kDropped = 2,
    // Its start tag ends an open paragraph.
    kEndsParagraph = 4,
    // Opened directly inside another heading, it closes that one.
    kHeading = 8,
    // Its end tag ends it within the table it is in.
    kInTable = 16,
};

struct Known {
    QLatin1StringView name;
    unsigned traits;
};

// Indexed by Name, so both lists must change together; the compiler does not notice two rows in
// the wrong order.
constexpr std::array<Known, kKnownCount> kKnown{{
    {QLatin1StringView("a"), kNone},
    {QLatin1StringView("address"), kEndsParagraph},
    {QLatin1StringView("applet"), kNone},
    {QLatin1StringView("area"), kVoid},
    {QLatin1StringView("article"), kEndsParagraph},
    {QLatin1StringView("aside"), kEndsParagraph},
    {QLatin1StringView("base"), kVoid},
    {QLatin1StringView("blockquote"), kEndsParagraph},
    {QLatin1StringView("body"), kDropped},
    {QLatin1StringView("br"), kVoid},
    {QLatin1StringView("button"), kNone},
    {QLatin1StringView("caption"), kInTable},
    {QLatin1StringView("center"), kEndsParagraph},
    {QLatin1StringView("col"), kVoid},
    {QLatin1StringView("dd"), kEndsParagraph},
    {QLatin1StringView("details"), kEndsParagraph},
    {QLatin1StringView("dialog"), kEndsParagraph},
    {QLatin1StringView("dir"), kEndsParagraph},
    {QLatin1StringView("div"), kEndsParagraph},
    {QLatin1StringView("dl"), kEndsParagraph},
    {QLatin1StringView("dt"), kEndsParagraph},
    {QLatin1StringView("embed"), kVoid},
    {QLatin1StringView("fieldset"), kEndsParagraph},
    {QLatin1StringView("figcaption"), kEndsParagraph},
    {QLatin1StringView("figure"), kEndsParagraph},
    {QLatin1StringView("footer"), kEndsParagraph},
    {QLatin1StringView("form"), kEndsParagraph},
    {QLatin1StringView("frameset"), kDropped},
    {QLatin1StringView("h1"), kEndsParagraph | kHeading},
    {QLatin1StringView("h2"), kEndsParagraph | kHeading},
    {QLatin1StringView("h3"), kEndsParagraph | kHeading},
    {QLatin1StringView("h4"), kEndsParagraph | kHeading},
    {QLatin1StringView("h5"), kEndsParagraph | kHeading},
    {QLatin1StringView("h6"), kEndsParagraph | kHeading},
    {QLatin1StringView("head"), kDropped},
    {QLatin1StringView("header"), kEndsParagraph},
    {QLatin1StringView("hgroup"), kEndsParagraph},
    {QLatin1StringView("hr"), kVoid | kEndsParagraph},
    {QLatin1StringView("html"), kDropped},
    {QLatin1StringView("img"), kVoid},
    {QLatin1StringView("input"), kVoid},
    {QLatin1StringView("li"), kEndsParagraph},
    {QLatin1StringView("link"), kVoid},
    {QLatin1StringView("listing"), kEndsParagraph},
    {QLatin1StringView("main"), kEndsParagraph},
    {QLatin1StringView("marquee"), kNone},
    {QLatin1StringView("math"), kNone},
    {QLatin1StringView("menu"), kEndsParagraph},
    {QLatin1StringView("meta"), kVoid},
    {QLatin1StringView("nav"), kEndsParagraph},
    {QLatin1StringView("object"), kNone},
    {QLatin1StringView("ol"), kEndsParagraph},
    {QLatin1StringView("option"), kNone},
    {QLatin1StringView("p"), kEndsParagraph},
    {QLatin1StringView("param"), kVoid},
    {QLatin1StringView("pre"), kEndsParagraph},
    {QLatin1StringView("section"), kEndsParagraph},
    {QLatin1StringView("source"), kVoid},
    {QLatin1StringView("summary"), kEndsParagraph},
    {QLatin1StringView("svg"), kNone},
    {QLatin1StringView("table"), kEndsParagraph | kInTable},
    {QLatin1StringView("tbody"), kInTable},
    {QLatin1StringView("td"), kInTable},
    {QLatin1StringView("template"), kNone},
    {QLatin1StringView("tfoot"), kInTable},
    {QLatin1StringView("th"), kInTable},
    {QLatin1StringView("thead"), kInTable},
    {QLatin1StringView("tr"), kInTable},
    {QLatin1StringView("track"), kVoid},
    {QLatin1StringView("ul"), kEndsParagraph},
    {QLatin1StringView("wbr"), kVoid},
}};

// The elements that end the search of an end tag, or of a start tag ending an element, for an
// open element of its name: what is open outside them is out of its reach.
constexpr std::array<int, 9> kPlainScope{kApplet, kCaption, kHtml, kTable, kTd, kTh, kMarquee, kObject, kTemplate};
// The lists are boundaries here so that nested items stay apart: with ul, li, ul open, a new li
// leaves the outer li alone.
constexpr std::array<int, 11> kListItemScope{kApplet,  kCaption, kHtml,     kTable, kTd, kTh,
                                             kMarquee, kObject,  kTemplate, kOl,    kUl};
// With p and button open, a div inside the button leaves the p outside it open.
constexpr std::array<int, 10> kButtonScope{kApplet, kCaption, kHtml,   kTable,    kTd,
                                           kTh,     kMarquee, kObject, kTemplate, kButton};
constexpr std::array<int, 3> kTableScope{kHtml, kTable, kTemplate};

const QHash<QString, int>& knownNames()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> made;
        for (int name = 0; name < kKnownCount; ++name) {
            made.insert(QString(kKnown.at(name).name), name);
        }
        return made;
    }();
    return names;
}

// Numbers from kKnownCount up belong to names without a row; they have no traits and must not
// index the table.
bool has(int name, unsigned trait)
{
    return name < kKnownCount && (kKnown.at(name).traits & trait) != 0;
}

} // namespace

void OpenElements::take(qsizetype at, const HtmlTag& tag)
{
    // Without an end offset the tag's markup could not be sliced out later, so it changes nothing.
    if (tag.end < 0) {
        return;
    }
    if (tag.kind == HtmlTag::Kind::start) {
        takeStartTag(at, tag);
    } else if (tag.kind == HtmlTag::Kind::end) {
        takeEndTag(tag);
    }
}

// Joins the original start tags, outermost first and with their attributes; depth, `count` and
// kDeepestShown each cap how many. `html` must be the text the stored offsets were taken from.
QString OpenElements::reopening(QStringView html, qsizetype count) const
{
    QString tags;
    const qsizetype shown = std::min({depth(), count, kDeepestShown});
    for (qsizetype index = 0; index < shown; ++index) {
        const Element& element = m_stack.at(index);
        const QStringView tag = html.sliced(element.start, element.end - element.start);
        if (element.name == kOl && element.items > 0) {
            // An attribute written first counts over one of the same name written after it.
            bool hasStart = false;
            const int first = attributeValue(tag, QLatin1StringView("start")).toInt(&hasStart);
            // An open item is written again after its list and takes up a number itself, so it is
            // subtracted. For a list starting at 3 with two items counted, the next number is 4
            // while the second item is open and 5 once it is closed. An item cut off by `shown` is
            // not subtracted.
            const bool itemOpen = index + 1 < shown && m_stack.at(index + 1).list == index;
            const qsizetype next = (hasStart ? first : 1) + element.items - (itemOpen ? 1 : 0);
            const qsizetype afterName = 1 + HtmlTag::read(tag, 0).name.size();
            tags += tag.first(afterName);
            tags += QStringLiteral(" start=\"%1\"").arg(next);
            tags += tag.sliced(afterName);
        } else {
            tags += tag;
        }
        if (element.name == kPre || element.name == kListing) {
            // A parser drops the line end just after such a start tag, and only that one.
            tags += u'\n';
        }
    }
    return tags;
}

bool OpenElements::holdsForeignContent() const
{
    return topmost(kSvg) >= 0 || topmost(kMath) >= 0;
}

// Walks the log backwards from the current depth: undoing an opening lowers it, undoing a closing
// raises it. With depth 3 after close, close, open, the walk passes 2, 3 and 4, so the result is 2
// and the elements at indexes 0 and 1 stayed open throughout.
qsizetype OpenElements::lowestDepthSince(qsizetype count) const
{
    qsizetype at = depth();
    qsizetype lowest = at;
    for (qsizetype change = m_changes.size() - 1; change >= count; --change) {
        at += m_changes.at(change).opened ? -1 : 1;
        lowest = std::min(lowest, at);
    }
    return lowest;
}

// Undoes the newest change first, so each pop removes just the element that change had pushed.
void OpenElements::rewind(qsizetype count)
{
    while (m_changes.size() > count) {
        const Change change = m_changes.takeLast();
        if (!change.opened) {
            // The logged copy was taken as the element closed, so a list comes back with the item
            // count it had then.
            push(change.element);
        } else if (const Element element = pop(); element.list >= 0) {
            // Closing an item leaves it counted, since its number is used up; only undoing its
            // opening takes it off the list.
            --m_stack[element.list].items;
        }
    }
}

void OpenElements::takeStartTag(qsizetype at, const HtmlTag& tag)
{
    // number() also leaves the lower-case name in m_name, which the calls below read.
    const int name = number(tag.name);
    // Must finish before the new element's space is worked out, because each closing changes what
    // innermost() is.
    while (!innermost().readsAsHtml(m_name) && breaksOutOfForeignContent(m_name)) {
        closeFrom(depth() - 1);
    }
    // The name lies in the markup just past the tag's "<".
    const QStringView written(tag.name.data() - 1, tag.end - at);
    const ElementSpace space = innermost().opened(m_name, written);
    const bool foreign = space.isForeign();
    if (!foreign && holdsRawText(m_name)) {
        // The construct holds its content and end tag as well.
        return;
    }
    if (!foreign && has(name, kDropped)) {
        return;
    }
    // In HTML a closing slash on a non-void tag counts for nothing, so a div written that way
    // still opens.
    if (foreign ? tag.selfClosing : has(name, kVoid)) {
        // Closed as it opens: a void element, or one of a drawing or formula written so.
        return;
    }
    if (!foreign) {
        // Whatever is open inside the paragraph closes with it: with p and b open, a div ends
        // both.
        if (has(name, kEndsParagraph)) {
            closeFrom(inScope(kP, kButtonScope));
        }
        // Only the innermost element counts, so the paragraph step has to come first: with h1 and
        // p open, an h2 closes the p and then finds the h1.
        if (has(name, kHeading) && !m_stack.isEmpty() && has(m_stack.last().name, kHeading)) {
            closeFrom(depth() - 1);
        }
        if (name == kOption && !m_stack.isEmpty() && m_stack.last().name == kOption) {
            closeFrom(depth() - 1);
        }
        switch (name) {
        case kLi:
            closeFrom(inScope(kLi, kListItemScope));
            break;
        case kDd:
        case kDt:
            // The larger index is the more deeply nested of the two; when both are -1, nothing
            // closes.
            closeFrom(std::max(inScope(kDd, kPlainScope), inScope(kDt, kPlainScope)));
            break;
        case kA:
        case kButton:
            closeFrom(inScope(name, kPlainScope));
            break;
        case kTr:
            closeFrom(inScope(kTr, kTableScope));
            break;
        case kTd:
        case kTh:
            closeFrom(std::max(inScope(kTd, kTableScope), inScope(kTh, kTableScope)));
            break;
        case kTbody:
        case kThead:
        case kTfoot:
            closeFrom(
                std::max({inScope(kTbody, kTableScope), inScope(kThead, kTableScope), inScope(kTfoot, kTableScope)}));
            break;
        default:
            break;
        }
    }
    Element element{name, at, tag.end};
    element.space = space;
    if (name == kLi) {
        // The innermost open list owns the item; with no list open this is -1 and nothing is
        // counted.
        element.list = std::max(topmost(kOl), topmost(kUl));
        if (element.list >= 0) {
            ++m_stack[element.list].items;
        }
    }
    push(element);
    m_changes.append({true, element});
}

// Closes the named element and all that is still open inside it. An end tag whose element is not
// open or not in reach changes nothing.
void OpenElements::takeEndTag(const HtmlTag& tag)
{
    const int name = number(tag.name);
    if (has(name, kDropped)) {
        return;
    }
    if (has(name, kInTable)) {
        // An object left open in a td does not hold back the td's end tag here, as it would with
        // kPlainScope.
        closeFrom(inScope(name, kTableScope));
    } else if (name == kLi) {
        closeFrom(inScope(name, kListItemScope));
    } else if (name == kP) {
        closeFrom(inScope(name, kButtonScope));
    } else {
        closeFrom(inScope(name, kPlainScope));
    }
}

// Lower-cases ASCII letters, so SPAN and span share a number. Names outside kKnown are numbered
// from kKnownCount up in order of first sight and keep that number, even through rewind().
int OpenElements::number(QStringView written)
{
    m_name.resize(written.size());
    for (qsizetype index = 0; index < m_name.size(); ++index) {
        m_name[index] = asciiLower(written[index]);
    }
    const int known = knownNames().value(m_name, -1);
    if (known >= 0) {
        return known;
    }
    const auto other = m_otherNames.constFind(m_name);
    if (other != m_otherNames.constEnd()) {
        return *other;
    }
    const int name = int(kKnownCount + m_otherNames.size());
    m_otherNames.insert(m_name, name);
    return name;
}

// Positions are stored in ascending order, so the last one is the innermost; -1 means none is
// open.
qsizetype OpenElements::topmost(int name) const
{
    return name < m_positions.size() && !m_positions.at(name).isEmpty() ? m_positions.at(name).last() : -1;
}

// Checking the innermost element of the name is enough: a boundary opened inside it lies inside
// any outer one of that name as well.
qsizetype OpenElements::inScope(int name, std::span<const int> boundaries) const
{
    const qsizetype at = topmost(name);
    if (at < 0) {
        return -1;
    }
    for (int boundary : boundaries) {
        if (boundary != name && topmost(boundary) > at) {
            return -1;
        }
    }
    return at;
}

// Callers pass inScope() results straight in, so -1 has to do nothing. Logging innermost first
// lets rewind() push the elements back outermost first.
void OpenElements::closeFrom(qsizetype index)
{
    if (index < 0) {
        return;
    }
    while (depth() > index) {
        m_changes.append({false, pop()});
    }
}

void OpenElements::push(const Element& element)
{
    // A name outside kKnown can have a number past the current size when it is first pushed.
    if (m_positions.size() <= element.name) {
        m_positions.resize(element.name + 1);
    }
    // Must come before the append below: the size now is the index the element is about to take.
    m_positions[element.name].append(m_stack.size());
    m_stack.append(element);
}

// The stack must not be empty. Its top is also the last recorded position of that name, so
// dropping one entry keeps both in step.
OpenElements::Element OpenElements::pop()
{
    const Element element = m_stack.takeLast();
    m_positions[element.name].removeLast();
    return element;
}
