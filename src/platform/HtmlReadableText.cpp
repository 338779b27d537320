#include "HtmlReadableText.h"

#include "InertTextDocument.h"
#include "ReadableHtmlWriter.h"
#include "ShallowMarkup.h"
#include "core/HtmlTag.h"

#include <QTextDocument>
#include <memory>

namespace {

bool opensMarkup(QChar next)
{
    return (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == u'/' || next == u'!' ||
           next == u'?';
}

// A "<" that opens no tag is text to a browser ("1 < 2"), but Qt's parser takes it for the start
// of one and drops what follows up to the next ">".
QString withStrayLessThansEscaped(const QString& html)
{
    QString escaped;
    escaped.reserve(html.size());
    for (qsizetype at = 0; at < html.size(); ++at) {
        const QChar next = at + 1 < html.size() ? html[at + 1] : QChar();
        if (html[at] == u'<' && !opensMarkup(next)) {
            escaped += QStringLiteral("&lt;");
        } else {
            escaped += html[at];
        }
    }
    return escaped;
}

// Qt's parser takes a link for an element that holds what follows it, up to an end tag that
// never comes, and hides all of it; to a browser a link holds nothing.
QString withLinksClosed(const QString& html)
{
    QString closed;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0;) {
        const HtmlTag tag = HtmlTag::read(html, at);
        if (tag.end < 0) {
            break;
        }
        if (tag.kind == HtmlTag::Kind::start && !tag.selfClosing &&
            tag.name.compare(QLatin1StringView("link"), Qt::CaseInsensitive) == 0) {
            closed += QStringView(html).sliced(copied, tag.end - copied);
            closed += QLatin1StringView("</link>");
            copied = tag.end;
        }
        at = html.indexOf(u'<', tag.end);
    }
    return copied == 0 ? html : closed + QStringView(html).sliced(copied);
}

// Deeper than any document is written; markup nested deeper (elements opened and never closed)
// would cost the parser the square of its length.
constexpr int kDeepestNesting = 64;

// The document a reader of `html` sees, made without reading anything its markup names or decoding
// a picture: its words and its markup are all a reader of it takes.
std::unique_ptr<QTextDocument> readDocument(const QString& html)
{
    auto document = std::make_unique<InertTextDocument>(InertTextDocument::Pictures::blank);
    document->setHtml(withLinksClosed(shallowMarkup(withStrayLessThansEscaped(html), kDeepestNesting)));
    return document;
}

QString plainText(const QTextDocument& document)
{
    QString text = document.toPlainText();
    // The document keeps a placeholder where each image stood.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

QString htmlReadableText(const QString& html)
{
    return plainText(*readDocument(html));
}

ReadableMarkup htmlReadableMarkup(const QString& html)
{
    const std::unique_ptr<QTextDocument> document = readDocument(html);
    return {plainText(*document), ReadableHtmlWriter::write(*document)};
}
