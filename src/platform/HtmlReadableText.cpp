#include "HtmlReadableText.h"

#include "InertTextDocument.h"
#include "ReadableHtmlWriter.h"
#include "ShallowMarkup.h"
#include "core/HtmlTag.h"

#include <QTextDocument>
#include <array>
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

// Where an answer's markup goes, inside a body, a browser ignores the tags of the document's own
// elements (html, head, body) and takes a link for an element that holds nothing. Qt's parser
// takes a head or a link for an element that holds what follows, up to an end tag that may never
// come, and hides all of it, and starts a new paragraph at a body: the document's tags are left
// out, and each link is closed where it opens.
QString asInsideABody(const QString& html)
{
    static constexpr std::array documentElements = {QLatin1StringView("html"), QLatin1StringView("head"),
                                                    QLatin1StringView("body")};
    QString rewritten;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0;) {
        const HtmlTag tag = HtmlTag::read(html, at);
        if (tag.end < 0) {
            break;
        }
        const bool isTag = tag.kind == HtmlTag::Kind::start || tag.kind == HtmlTag::Kind::end;
        if (isTag && isAnyOf(tag.name, documentElements)) {
            rewritten += QStringView(html).sliced(copied, at - copied);
            copied = tag.end;
        } else if (tag.kind == HtmlTag::Kind::start && !tag.selfClosing &&
                   // As Qt's parser reads the name: a Kelvin sign is its "k".
                   tag.name.compare(QLatin1StringView("link"), Qt::CaseInsensitive) == 0) {
            rewritten += QStringView(html).sliced(copied, tag.end - copied);
            rewritten += QLatin1StringView("</link>");
            copied = tag.end;
        }
        at = html.indexOf(u'<', tag.end);
    }
    return copied == 0 ? html : rewritten + QStringView(html).sliced(copied);
}

// Deeper than any document is written; markup nested deeper (elements opened and never closed)
// would cost the parser the square of its length.
constexpr int kDeepestNesting = 64;

// The document a reader of `html` sees, made without reading anything its markup names or decoding
// a picture: its words and its markup are all a reader of it takes.
std::unique_ptr<QTextDocument> readDocument(const QString& html)
{
    auto document = std::make_unique<InertTextDocument>(InertTextDocument::Pictures::blank);
    document->setHtml(asInsideABody(shallowMarkup(withStrayLessThansEscaped(html), kDeepestNesting)));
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
