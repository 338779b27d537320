#include "core/ForeignContent.h"

#include "core/HtmlTag.h"

#include <array>

bool opensForeignContent(QStringView name)
{
    static constexpr std::array names = {QLatin1StringView("svg"), QLatin1StringView("math")};
    return isAnyOf(name, names);
}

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

bool holdsHtml(QStringView name)
{
    // An annotation-xml holds HTML only with an HTML encoding; taken as holding it always, nesting
    // is never undercounted.
    static constexpr std::array names = {QLatin1StringView("foreignobject"),
                                         QLatin1StringView("desc"),
                                         QLatin1StringView("title"),
                                         QLatin1StringView("mi"),
                                         QLatin1StringView("mo"),
                                         QLatin1StringView("mn"),
                                         QLatin1StringView("ms"),
                                         QLatin1StringView("mtext"),
                                         QLatin1StringView("annotation-xml")};
    return isAnyOf(name, names);
}
