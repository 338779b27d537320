/*
 * Decides, for a start tag inside an open element, which namespace the new element belongs to and
 * how its own children will be read. opened() asks readsAsHtml() of the parent, picks the space
 * from the answer, and lets drawingHolds() or formulaHolds() set the rule for the next level down.
 * breaksOutOfForeignContent() answers a separate question, which opened() does not ask.
 */
#include "core/ForeignContent.h"

#include "core/HtmlTag.h"

#include <array>

bool breaksOutOfForeignContent(QStringView name)
{
    // A font breaks out only with a color, face or size attribute; taken as breaking out always,
    // it is read as HTML, where "/>" closes nothing, so nesting is never undercounted.
    static constexpr std::array names = {
        QLatin1StringView("b"),      QLatin1StringView("big"),     QLatin1StringView("blockquote"),
        QLatin1StringView("body"),   QLatin1StringView("br"),      QLatin1StringView("center"),
        QLatin1StringView("code"),   QLatin1StringView("dd"),      QLatin1StringView("div"),
        QLatin1StringView("dl"),     QLatin1StringView("dt"),      QLatin1StringView("em"),
        QLatin1StringView("embed"),  QLatin1StringView("font"),    QLatin1StringView("h1"),
        QLatin1StringView("h2"),     QLatin1StringView("h3"),      QLatin1StringView("h4"),
        QLatin1StringView("h5"),     QLatin1StringView("h6"),      QLatin1StringView("head"),
        QLatin1StringView("hr"),     QLatin1StringView("i"),       QLatin1StringView("img"),
        QLatin1StringView("li"),     QLatin1StringView("listing"), QLatin1StringView("menu"),
        QLatin1StringView("meta"),   QLatin1StringView("nobr"),    QLatin1StringView("ol"),
        QLatin1StringView("p"),      QLatin1StringView("pre"),     QLatin1StringView("ruby"),
        QLatin1StringView("s"),      QLatin1StringView("small"),   QLatin1StringView("span"),
        QLatin1StringView("strong"), QLatin1StringView("strike"),  QLatin1StringView("sub"),
        QLatin1StringView("sup"),    QLatin1StringView("table"),   QLatin1StringView("tt"),
        QLatin1StringView("u"),      QLatin1StringView("ul"),      QLatin1StringView("var")};
    return isAnyOf(name, names);
}

namespace {

ElementSpace::Holds drawingHolds(QStringView name)
{
    // isAnyOf() ignores ASCII case, so these lower-case names also match "foreignObject".
    static constexpr std::array html = {QLatin1StringView("foreignobject"), QLatin1StringView("desc"),
                                        QLatin1StringView("title")};
    return isAnyOf(name, html) ? ElementSpace::Holds::html : ElementSpace::Holds::own;
}

ElementSpace::Holds formulaHolds(QStringView name, QStringView tag)
{
    static constexpr std::array text = {QLatin1StringView("mi"), QLatin1StringView("mo"), QLatin1StringView("mn"),
                                        QLatin1StringView("ms"), QLatin1StringView("mtext")};
    static constexpr std::array annotation = {QLatin1StringView("annotation-xml")};
    static constexpr std::array htmlEncodings = {QLatin1StringView("text/html"),
                                                 QLatin1StringView("application/xhtml+xml")};
    if (isAnyOf(name, text)) {
        return ElementSpace::Holds::htmlButGlyphs;
    }
    if (!isAnyOf(name, annotation)) {
        return ElementSpace::Holds::own;
    }
    // Taken as holding HTML whatever its encoding, a style in one of no HTML would hide the img
    // that breaks out of it.
    const QStringView encoding = attributeValue(tag, QLatin1StringView("encoding"));
    // The whole value is compared, so a missing encoding, or one with extra text such as
    // "text/html; charset=utf-8", counts as not HTML.
    return isAnyOf(encoding, htmlEncodings) ? ElementSpace::Holds::html : ElementSpace::Holds::ownAndDrawings;
}

} // namespace

bool ElementSpace::readsAsHtml(QStringView name) const
{
    static constexpr std::array glyphs = {QLatin1StringView("mglyph"), QLatin1StringView("malignmark")};
    static constexpr std::array drawing = {QLatin1StringView("svg")};
    switch (holds) {
    case Holds::own:
        return false;
    case Holds::html:
        return true;
    case Holds::htmlButGlyphs:
        return !isAnyOf(name, glyphs);
    case Holds::ownAndDrawings:
        // Reading the svg as HTML is what lets it open a real drawing inside the formula; any
        // other name here stays a formula's element.
        return isAnyOf(name, drawing);
    }
    return true;
}

// A div in an svg element that holds its own kind comes out as another svg element, so names that
// break out must be handled first and this asked of the element they fall back to.
ElementSpace ElementSpace::opened(QStringView name, QStringView tag) const
{
    static constexpr std::array drawing = {QLatin1StringView("svg")};
    static constexpr std::array formula = {QLatin1StringView("math")};
    // A child that is not read as HTML stays in its parent's namespace.
    Space openedSpace = space;
    if (readsAsHtml(name)) {
        // The names svg and math switch namespace only when read as HTML: an svg directly in a
        // math element stays in math, while one in a drawing's desc starts a new drawing.
        openedSpace = isAnyOf(name, drawing) ? Space::svg : isAnyOf(name, formula) ? Space::math : Space::html;
    }
    switch (openedSpace) {
    case Space::html:
        return {Space::html, Holds::html};
    case Space::svg:
        return {Space::svg, drawingHolds(name)};
    case Space::math:
        return {Space::math, formulaHolds(name, tag)};
    }
    // Reached only for a value outside the enumeration, and then gives a plain HTML element.
    return {};
}
