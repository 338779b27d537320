#include "ShallowMarkup.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <array>
#include <optional>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool endsName(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'>';
}

bool isAmong(QStringView name, const auto& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](QLatin1StringView candidate) { return name.compare(candidate, Qt::CaseInsensitive) == 0; });
}

// Elements that hold nothing, so never nest.
bool isVoid(QStringView name)
{
    static constexpr std::array names = {
        QLatin1StringView("area"),  QLatin1StringView("base"), QLatin1StringView("br"),    QLatin1StringView("col"),
        QLatin1StringView("embed"), QLatin1StringView("hr"),   QLatin1StringView("img"),   QLatin1StringView("input"),
        QLatin1StringView("link"),  QLatin1StringView("meta"), QLatin1StringView("param"), QLatin1StringView("source"),
        QLatin1StringView("track"), QLatin1StringView("wbr")};
    return isAmong(name, names);
}

// Elements that a second one of their kind closes rather than holds.
bool closesItsLike(QStringView name)
{
    static constexpr std::array names = {QLatin1StringView("p"),  QLatin1StringView("li"),    QLatin1StringView("dt"),
                                         QLatin1StringView("dd"), QLatin1StringView("tr"),    QLatin1StringView("td"),
                                         QLatin1StringView("th"), QLatin1StringView("option")};
    return isAmong(name, names);
}

// Elements within a line of text: leaving one out leaves its text on the same line.
bool isPhrase(QStringView name)
{
    static constexpr std::array names = {
        QLatin1StringView("a"),      QLatin1StringView("abbr"),   QLatin1StringView("b"),     QLatin1StringView("big"),
        QLatin1StringView("cite"),   QLatin1StringView("code"),   QLatin1StringView("del"),   QLatin1StringView("dfn"),
        QLatin1StringView("em"),     QLatin1StringView("font"),   QLatin1StringView("i"),     QLatin1StringView("ins"),
        QLatin1StringView("kbd"),    QLatin1StringView("mark"),   QLatin1StringView("nobr"),  QLatin1StringView("q"),
        QLatin1StringView("s"),      QLatin1StringView("samp"),   QLatin1StringView("small"), QLatin1StringView("span"),
        QLatin1StringView("strike"), QLatin1StringView("strong"), QLatin1StringView("sub"),   QLatin1StringView("sup"),
        QLatin1StringView("tt"),     QLatin1StringView("u"),      QLatin1StringView("var")};
    return isAmong(name, names);
}

// Just past the ">" of the tag whose name ends at `at`; a quoted attribute value may hold one.
// The end of the text when the tag never ends.
qsizetype tagEnd(QStringView html, qsizetype at)
{
    while (at < html.size() && html[at] != u'>') {
        if (html[at] == u'=') {
            qsizetype value = at + 1;
            while (value < html.size() && html[value].isSpace()) {
                ++value;
            }
            if (value < html.size() && (html[value] == u'"' || html[value] == u'\'')) {
                const qsizetype closingQuote = html.indexOf(html[value], value + 1);
                if (closingQuote < 0) {
                    return html.size();
                }
                at = closingQuote;
            }
        }
        ++at;
    }
    return std::min(at + 1, html.size());
}

// Just past a construct that is no element: a comment up to its "-->", a declaration or
// instruction up to its ">".
qsizetype nonElementEnd(QStringView html, qsizetype at)
{
    const bool comment = html.sliced(at).startsWith(u"<!--");
    const qsizetype end = comment ? html.indexOf(u"-->", at + 4) : html.indexOf(u'>', at + 2);
    if (end < 0) {
        return html.size();
    }
    return end + (comment ? 3 : 1);
}

// The elements open at a point of the markup, the kept ones and those left out.
class OpenElements {
public:
    explicit OpenElements(int deepest)
        : m_deepest(deepest)
    {
    }

    // Whether the element opening now is kept.
    bool open(const QString& name)
    {
        if (closesItsLike(name) && !m_open.isEmpty() && m_open.last().name == name) {
            pop();
        }
        const bool kept = m_kept < m_deepest;
        m_open.append({name, kept});
        m_kept += kept ? 1 : 0;
        ++m_named[name];
        return kept;
    }
    // Whether the end tag of `name` ends a kept element; none when no element of the name is open.
    std::optional<bool> close(const QString& name)
    {
        if (m_named.value(name) == 0) {
            return std::nullopt;
        }
        // Each element is taken off once, so closing costs no more than opening did.
        for (;;) {
            const Open element = pop();
            if (element.name == name) {
                return element.kept;
            }
        }
    }

private:
    struct Open {
        QString name;
        bool kept = false;
    };

    Open pop()
    {
        const Open element = m_open.takeLast();
        m_kept -= element.kept ? 1 : 0;
        --m_named[element.name];
        return element;
    }

    int m_deepest;
    int m_kept = 0;
    QList<Open> m_open;
    QHash<QString, qsizetype> m_named;
};

} // namespace

QString shallowMarkup(const QString& html, int deepest)
{
    QString out;
    out.reserve(html.size());
    OpenElements open(deepest);
    // A left-out element would have put the text before it and the text after it on lines of their
    // own: a line break goes between them, once, and only between text.
    bool textSinceBreak = false;
    bool breakPending = false;
    qsizetype at = 0;
    while (at < html.size()) {
        qsizetype next = html.indexOf(u'<', at);
        if (next < 0) {
            next = html.size();
        }
        const QStringView text = QStringView(html).sliced(at, next - at);
        if (!text.trimmed().isEmpty()) {
            if (breakPending) {
                out += QLatin1StringView("<br>");
                breakPending = false;
            }
            textSinceBreak = true;
        }
        out += text;
        if (next == html.size()) {
            break;
        }
        const bool closing = next + 1 < html.size() && html[next + 1] == u'/';
        const qsizetype nameStart = next + (closing ? 2 : 1);
        if (nameStart >= html.size() || !isAsciiLetter(html[nameStart])) {
            const QChar after = next + 1 < html.size() ? html[next + 1] : QChar();
            const qsizetype end = after == u'!' || after == u'?' ? nonElementEnd(html, next) : next + 1;
            out += QStringView(html).sliced(next, end - next);
            at = end;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && !endsName(html[nameEnd])) {
            ++nameEnd;
        }
        const QString name = html.sliced(nameStart, nameEnd - nameStart).toLower();
        const qsizetype end = tagEnd(html, nameEnd);
        const QStringView tag = QStringView(html).sliced(next, end - next);
        const bool selfClosing = tag.endsWith(u"/>");
        std::optional<bool> kept = true;
        if (closing) {
            kept = open.close(name);
        } else if (!isVoid(name) && !selfClosing) {
            kept = open.open(name);
        }
        if (kept.value_or(true)) {
            out += tag;
            if (!isPhrase(name)) {
                textSinceBreak = false;
                breakPending = false;
            }
        } else if (!isPhrase(name) && textSinceBreak) {
            breakPending = true;
            textSinceBreak = false;
        }
        at = end;
    }
    return out;
}
