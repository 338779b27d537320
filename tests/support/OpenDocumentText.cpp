/*
 * Reads a flat OpenDocument text in two passes: the first collects the styles with their parents
 * and weights, the second walks the document and gathers paragraph text and bold runs. Bold can be
 * inherited, so a style is resolved only once all are known. During the walk a stack holds the
 * boldness of the open paragraph and spans, and its top decides whether text extends the current
 * run or ends it.
 */
#include "OpenDocumentText.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <optional>

namespace {

const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kFormat = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

struct Style {
    QString parent;
    // Unset when the style names no weight, so that the parent decides; false is an explicit other
    // weight and ends the search.
    std::optional<bool> bold;
};

bool isBold(const QHash<QString, Style>& styles, QString name)
{
    // The limit keeps styles that name each other as parent from looping for ever. An unknown or
    // empty name ends the walk as not bold.
    for (int depth = 0; depth < 32 && styles.contains(name); ++depth) {
        const Style& style = styles.value(name);
        if (style.bold) {
            return *style.bold;
        }
        name = style.parent;
    }
    return false;
}

QHash<QString, Style> stylesOf(const QByteArray& document)
{
    QHash<QString, Style> styles;
    QString current;
    for (QXmlStreamReader xml(document); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.namespaceUri() != kStyle) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"style") {
            current = attributes.value(kStyle, QStringLiteral("name")).toString();
            styles[current].parent = attributes.value(kStyle, QStringLiteral("parent-style-name")).toString();
        } else if (xml.name() == u"text-properties" &&
                   attributes.hasAttribute(kFormat, QStringLiteral("font-weight"))) {
            // The properties stand inside their style element, so they belong to the style opened
            // last.
            styles[current].bold = attributes.value(kFormat, QStringLiteral("font-weight")) == u"bold";
        }
    }
    return styles;
}

} // namespace

OpenDocumentText OpenDocumentText::parse(const QByteArray& document)
{
    const QHash<QString, Style> styles = stylesOf(document);
    OpenDocumentText parsed;
    QStringList paragraphs;
    // The styles of the paragraph and the spans around the text now read, and whether each is bold.
    QList<bool> bold;
    QString run;
    const auto endRun = [&] {
        if (!run.isEmpty()) {
            parsed.boldRuns.append(run);
            run.clear();
        }
    };
    const auto add = [&](const QString& text) {
        if (!paragraphs.isEmpty()) {
            paragraphs.last() += text;
        }
        // Runs grow across spans: "a" and "b" in two adjoining bold spans give one run "ab", while
        // plain text between them gives two runs.
        if (!bold.isEmpty() && bold.last()) {
            run += text;
        } else {
            endRun();
        }
    };
    for (QXmlStreamReader xml(document); !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (xml.namespaceUri() != kText) {
                break;
            }
            const QString style = xml.attributes().value(kText, QStringLiteral("style-name")).toString();
            if (xml.name() == u"p" || xml.name() == u"h") {
                // Bold text is not joined across paragraphs.
                endRun();
                paragraphs.append(QString());
                bold.append(isBold(styles, style));
            } else if (xml.name() == u"span") {
                bold.append(isBold(styles, style) || (!bold.isEmpty() && bold.last()));
            } else if (xml.name() == u"s") {
                // The element stands for c spaces: c="3" adds three, and a missing c converts to 0
                // and is raised to 1.
                add(QString(qMax(1, xml.attributes().value(kText, QStringLiteral("c")).toInt()), u' '));
            } else if (xml.name() == u"tab") {
                add(QStringLiteral("\t"));
            } else if (xml.name() == u"line-break") {
                add(QStringLiteral("\n"));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.namespaceUri() == kText && (xml.name() == u"p" || xml.name() == u"h" || xml.name() == u"span") &&
                !bold.isEmpty()) {
                bold.removeLast();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text outside a paragraph, such as the line breaks between elements, is dropped.
            if (!bold.isEmpty()) {
                add(xml.text().toString());
            }
            break;
        default:
            break;
        }
    }
    // A document that ends in bold has its last run still open here.
    endRun();
    parsed.text = paragraphs.join(u'\n');
    return parsed;
}

QByteArray OpenDocumentText::empty()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text><text:p/></office:text></office:body></office:document>
)";
}
