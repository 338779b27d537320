#include "ShallowMarkup.h"

#include "core/ForeignContent.h"
#include "core/HtmlTag.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// Elements that hold nothing, so never nest.
bool isVoid(QStringView name)
{
    static constexpr std::array names = {
        QLatin1StringView("area"),  QLatin1StringView("base"), QLatin1StringView("br"),    QLatin1StringView("col"),
        QLatin1StringView("embed"), QLatin1StringView("hr"),   QLatin1StringView("img"),   QLatin1StringView("input"),
        QLatin1StringView("link"),  QLatin1StringView("meta"), QLatin1StringView("param"), QLatin1StringView("source"),
        QLatin1StringView("track"), QLatin1StringView("wbr")};
    return isAnyOf(name, names);
}

// Elements that a second one of their kind closes rather than holds.
bool closesItsLike(QStringView name)
{
    static constexpr std::array names = {QLatin1StringView("p"),  QLatin1StringView("li"),    QLatin1StringView("dt"),
                                         QLatin1StringView("dd"), QLatin1StringView("tr"),    QLatin1StringView("td"),
                                         QLatin1StringView("th"), QLatin1StringView("option")};
    return isAnyOf(name, names);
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
    return isAnyOf(name, names);
}

// The text of the raw-text element `name` as text outside it: a "<" in it, and an "&" where the
// element reads no character references, written as a reference.
QString asOutsideText(QStringView text, QStringView name)
{
    static constexpr std::array readingReferences = {QLatin1StringView("textarea"), QLatin1StringView("title")};
    const bool escapesAmpersands = !isAnyOf(name, readingReferences);
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'<') {
            escaped += QLatin1StringView("&lt;");
        } else if (c == u'&' && escapesAmpersands) {
            escaped += QLatin1StringView("&amp;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The elements open at a point of the markup, the kept ones and those left out.
class KeptElements {
public:
    KeptElements(int deepest, RawTextReading rawText)
        : m_deepest(deepest)
        , m_rawText(rawText)
    {
    }

    struct Opening {
        // Whether its start tag is kept.
        bool kept = true;
        // Whether it holds raw text up to its end tag.
        bool rawText = false;
    };
    // Takes in the start tag `tag` of `name`, which `selfClosing` ends with "/>". Tags that open
    // nothing are kept.
    Opening open(const QString& name, QStringView tag, bool selfClosing)
    {
        while (!innermost().readsAsHtml(name) && breaksOutOfForeignContent(name)) {
            pop();
        }
        const ElementSpace space = innermost().opened(name, tag);
        const bool foreign = space.isForeign();
        if (foreign ? selfClosing : isVoid(name)) {
            return {};
        }
        if (!foreign && closesItsLike(name) && !m_open.isEmpty() && m_open.last().name == name) {
            pop();
        }
        const bool kept = m_kept < m_deepest;
        m_open.append({name, kept, space});
        m_kept += kept ? 1 : 0;
        ++m_named[name];
        return {kept, !foreign && holdsText(name)};
    }
    // Whether the innermost element open is one of a drawing or formula, where "<![CDATA[" opens
    // a CDATA section.
    bool inForeignElement() const { return innermost().isForeign(); }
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
        ElementSpace space;
    };

    const ElementSpace& innermost() const { return m_open.isEmpty() ? m_top : m_open.last().space; }

    bool holdsText(const QString& name) const { return m_rawText == RawTextReading::asText && holdsRawText(name); }

    Open pop()
    {
        const Open element = m_open.takeLast();
        m_kept -= element.kept ? 1 : 0;
        --m_named[element.name];
        return element;
    }

    int m_deepest;
    RawTextReading m_rawText;
    ElementSpace m_top;
    int m_kept = 0;
    QList<Open> m_open;
    QHash<QString, qsizetype> m_named;
};

// The markup written out: its text, and the tags kept. A left-out element would have put the text
// before it and the text after it on lines of their own: a line break goes between them, once,
// and only between text.
class ShallowOutput {
public:
    explicit ShallowOutput(qsizetype size) { m_out.reserve(size); }

    void text(QStringView text)
    {
        if (!text.trimmed().isEmpty()) {
            if (m_breakPending) {
                m_out += QLatin1StringView("<br>");
                m_breakPending = false;
            }
            m_textSinceBreak = true;
        }
        m_out += text;
    }
    // A comment, or a "<" that opens nothing.
    void other(QStringView markup) { m_out += markup; }
    void tag(QStringView tag, QStringView name, bool kept)
    {
        if (kept) {
            m_out += tag;
        }
        if (isPhrase(name)) {
            return;
        }
        m_breakPending = !kept && (m_textSinceBreak || m_breakPending);
        m_textSinceBreak = false;
    }
    QString taken() { return std::move(m_out); }

private:
    QString m_out;
    bool m_textSinceBreak = false;
    bool m_breakPending = false;
};

} // namespace

QString shallowMarkup(const QString& html, int deepest, RawTextReading rawText)
{
    ShallowOutput out(html.size());
    KeptElements open(deepest, rawText);
    // The raw-text element the markup is in, if any, and whether it is kept.
    QString rawTextIn;
    bool rawTextKept = true;
    qsizetype at = 0;
    while (at < html.size()) {
        qsizetype next = rawTextIn.isEmpty() ? html.indexOf(u'<', at) : rawTextEndTag(html, rawTextIn, at);
        if (next < 0) {
            next = html.size();
        }
        const QStringView text = QStringView(html).sliced(at, next - at);
        if (rawTextKept) {
            out.text(text);
        } else {
            out.text(asOutsideText(text, rawTextIn));
        }
        if (next == html.size()) {
            break;
        }
        // Qt's parser knows no CDATA section: it reads one as a declaration, up to its first ">".
        const HtmlTag tag = HtmlTag::read(html, next, rawText == RawTextReading::asText && open.inForeignElement());
        // A construct that never ends takes the rest.
        const qsizetype end = tag.end < 0 ? html.size() : tag.end;
        const QStringView written = QStringView(html).sliced(next, end - next);
        at = end;
        if (tag.kind == HtmlTag::Kind::comment && rawText == RawTextReading::asMarkup && html[next + 1] == u'?') {
            // Qt's parser opens an element at "<?", where a browser's reads a comment: left out, it
            // shows as the comment does, as nothing, and opens nothing.
            continue;
        }
        if (tag.kind == HtmlTag::Kind::text || tag.kind == HtmlTag::Kind::comment) {
            out.other(written);
            continue;
        }
        QString name = tag.name.toString();
        std::transform(name.cbegin(), name.cend(), name.begin(), asciiLower);
        if (tag.kind == HtmlTag::Kind::end) {
            out.tag(written, name, open.close(name).value_or(true));
            rawTextIn.clear();
            rawTextKept = true;
            continue;
        }
        const KeptElements::Opening opening = open.open(name, written, tag.selfClosing);
        out.tag(written, name, opening.kept);
        if (opening.rawText) {
            rawTextIn = name;
            rawTextKept = opening.kept;
        }
    }
    return out.taken();
}
