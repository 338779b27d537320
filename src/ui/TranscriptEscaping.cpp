/*
 * Escapes text for HTML and for script literals by chained replacements, each working on the
 * result of the one before, so their order matters.
 */
#include "ui/TranscriptEscaping.h"

QString escapeHTML(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"))
        .replace(u'"', QLatin1String("&quot;"))
        .replace(u'\'', QLatin1String("&#39;"));
}

QString unescapeHTML(const QString& html)
{
    QString text = html;
    // Taking the ampersand last keeps text that itself looked like an entity: "&amp;lt;" ends as
    // "&lt;", whereas decoding the ampersand first would turn it into "<".
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

QString escapeForJavaScript(const QString& text)
{
    QString escaped = text;
    // The backslash goes first; later it would double the backslashes that the other replacements
    // add.
    return escaped.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'\'', QLatin1String("\\'"))
        .replace(u'"', QLatin1String("\\\""))
        .replace(u'\n', QLatin1String("\\n"))
        .replace(u'\r', QLatin1String("\\r"))
        .replace(u'\t', QLatin1String("\\t"))
        .replace(QChar(0x2028), QLatin1String("\\u2028"))
        .replace(QChar(0x2029), QLatin1String("\\u2029"));
}
