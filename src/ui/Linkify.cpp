/*
 * Finds the links in a text and writes each as an anchor, copying what lies between them. Plain
 * text goes straight to linkifiedText(), which escapes the rest as well. HTML goes through
 * linkifiedHtml() first, which passes markup on unchanged and hands the text between it to the
 * same function, this time without escaping.
 */
#include "ui/Linkify.h"

#include "ui/LinkDetector.h"
#include "ui/TranscriptEscaping.h"

namespace {

// Both arguments must arrive in plain form: they are escaped here, and text already escaped would
// be escaped twice.
QString anchor(const QString& target, const QString& shown)
{
    return QStringLiteral("<a class=\"custom-link\" href=\"#\" data-url=\"") + escapeHTML(target) +
           QStringLiteral("\">") + escapeHTML(shown) + QStringLiteral("</a>");
}

QString linkifiedText(const QString& text, bool escapeText)
{
    QString out;
    qsizetype copied = 0;
    // Reads `copied` as it is at the moment of the call, so it must run before the loop moves
    // `copied` past the link.
    const auto keep = [&](qsizetype end) {
        const QString part = text.mid(copied, end - copied);
        out += escapeText ? escapeHTML(part) : part;
    };
    for (const LinkDetector::Match& match : LinkDetector::matches(text)) {
        keep(match.start);
        const QString matched = text.mid(match.start, match.length);
        // HTML text spells "<", ">", quotes and "&" as entities; a link is read in its plain form.
        out += escapeText ? anchor(match.target, matched) : anchor(unescapeHTML(match.target), unescapeHTML(matched));
        copied = match.start + match.length;
    }
    keep(text.size());
    return out;
}

// The end of the tag that opens at `start`: just past its ">", quoted values skipped.
qsizetype tagEnd(const QString& html, qsizetype start)
{
    // A null quote means the scan is outside quoted values: in <b title="x > y"> the first ">" is
    // skipped and the second ends the tag.
    QChar quote;
    for (qsizetype i = start + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    // An unclosed tag takes the rest of the text with it, so none of that is searched.
    return html.size();
}

// Lower-case name of an opening tag at `start` ("<name ..."), empty for closing tags and others.
QString openingTagName(const QString& html, qsizetype start)
{
    // For "</a>" the slash stops the loop at once and the name is empty.
    qsizetype end = start + 1;
    while (end < html.size() && html[end].isLetterOrNumber()) {
        ++end;
    }
    return html.mid(start + 1, end - start - 1).toLower();
}

bool opensTag(const QString& html, qsizetype at)
{
    // A "<" followed by a space or a digit, as in "a < b", is text and does not split the stretch
    // being searched.
    if (at + 1 >= html.size()) {
        return false;
    }
    const QChar next = html[at + 1];
    return (next.isLetter() && next.unicode() < 128) || next == u'/' || next == u'!' || next == u'?';
}

// Where markup that passes unchanged ends, for a tag, a comment or an element whose content is
// no text to search.
qsizetype verbatimEnd(const QString& html, qsizetype start)
{
    if (QStringView(html).sliced(start).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), start + 4);
        return close < 0 ? html.size() : close + 3;
    }
    const qsizetype afterTag = tagEnd(html, start);
    const QString name = openingTagName(html, start);
    if (name != u"script" && name != u"style" && name != u"a") {
        return afterTag;
    }
    const QString closing = QStringLiteral("</") + name;
    qsizetype at = afterTag;
    while ((at = html.indexOf(closing, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = at + closing.size();
        // The name must end here: while looking for "</a", "</abbr>" is passed over because a
        // letter follows.
        if (after >= html.size() || !html[after].isLetterOrNumber()) {
            return tagEnd(html, at);
        }
        at = after;
    }
    return html.size();
}

QString linkifiedHtml(const QString& html)
{
    QString out;
    qsizetype textStart = 0;
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        if (!opensTag(html, at)) {
            ++at;
            continue;
        }
        out += linkifiedText(html.mid(textStart, at - textStart), false);
        const qsizetype end = verbatimEnd(html, at);
        out += html.mid(at, end - at);
        // Both positions jump past the markup, so text inside a script or an existing anchor is
        // never searched.
        textStart = at = end;
    }
    out += linkifiedText(html.mid(textStart), false);
    return out;
}

} // namespace

QString linkifyAndEscapeHTML(const QString& text, bool shouldEscapeNonURLContent)
{
    if (text.isEmpty()) {
        return text;
    }
    return shouldEscapeNonURLContent ? linkifiedText(text, true) : linkifiedHtml(text);
}
