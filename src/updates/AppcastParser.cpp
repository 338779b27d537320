/*
 * Turns the bytes of an update feed into a list of offers in one forward pass over the XML. parse
 * walks from the root through its channels to their items; readItem copies an item's fields as
 * text into a RawItem, and checked converts that into an UpdateItem or drops it. The two kinds of
 * failure stay apart: an unusable item is left out silently, while malformed XML or a missing
 * channel refuses the whole feed, including items already gathered. Items keep the order of the
 * document, and nothing here compares versions or verifies a signature.
 */
#include "AppcastParser.h"

#include <QXmlStreamReader>

namespace {

// The fields of one <item> as written, before they are checked.
struct RawItem {
    QString version;
    QString displayVersion;
    QString pubDate;
    std::optional<QString> description;
    QString enclosureURL;
    QString enclosureLength;
    QString signature;
};

// Expects the reader on the item's start tag and leaves it on the matching end tag, so that parse
// can go on to the next sibling. Fields may come in any order; a repeated element overwrites the
// earlier one.
void readItem(QXmlStreamReader& reader, RawItem& raw)
{
    while (reader.readNextStartElement()) {
        // The prefix used in the feed does not matter, only the namespace it is bound to. Standard
        // RSS elements must have no namespace, so a foreign element that is also called
        // "description" cannot replace the notes.
        const bool ours = reader.namespaceUri() == AppcastParser::updateNamespace;
        const auto name = reader.name();
        if (reader.namespaceUri().isEmpty() && name == QLatin1String("enclosure")) {
            raw.enclosureURL = reader.attributes().value(QStringLiteral("url")).toString().trimmed();
            raw.enclosureLength = reader.attributes().value(QStringLiteral("length")).toString().trimmed();
            // The values are in the attributes, but the element must still be consumed, or the
            // loop would take its end tag for the end of the item.
            reader.skipCurrentElement();
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("pubDate")) {
            raw.pubDate = reader.readElementText().trimmed();
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("description")) {
            // Kept untrimmed, as the notes may depend on their white space. A child element inside
            // makes readElementText raise a reader error, which refuses the feed; markup in the
            // notes has to be escaped or in CDATA.
            raw.description = reader.readElementText();
        } else if (ours && name == QLatin1String("version")) {
            raw.version = reader.readElementText().trimmed();
        } else if (ours && name == QLatin1String("shortVersionString")) {
            raw.displayVersion = reader.readElementText().trimmed();
        } else if (ours && name == QLatin1String("edSignature")) {
            raw.signature = reader.readElementText().trimmed();
        } else {
            reader.skipCurrentElement();
        }
    }
}

// None when the item lacks a version, an archive address, a positive length or a 64-byte signature.
std::optional<UpdateItem> checked(const RawItem& raw)
{
    // Stays false for an empty or non-numeric length and for one too large for qint64, so a
    // missing enclosure is caught here too.
    bool isNumber = false;
    const qint64 length = raw.enclosureLength.toLongLong(&isNumber);
    // With this option a stray character gives an empty array instead of being skipped, and the
    // size test below then drops the item. A 64-byte signature is 88 base64 characters with
    // padding.
    const QByteArray signature =
        QByteArray::fromBase64(raw.signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QUrl url(raw.enclosureURL, QUrl::StrictMode);
    if (raw.version.isEmpty() || !isNumber || length <= 0 || signature.size() != 64 || !url.isValid() ||
        url.isRelative()) {
        return std::nullopt;
    }
    UpdateItem item;
    item.version = raw.version;
    // The display version is optional: an item with version 1.16.10 and no shortVersionString is
    // shown as 1.16.10.
    item.displayVersion = raw.displayVersion.isEmpty() ? raw.version : raw.displayVersion;
    const QDateTime date = QDateTime::fromString(raw.pubDate, Qt::RFC2822Date);
    // A missing or unreadable date does not cost the item its place; the date just stays unset.
    if (date.isValid()) {
        item.date = date;
    }
    if (raw.description && !raw.description->trimmed().isEmpty()) {
        item.itemDescription = raw.description;
    }
    item.fileURL = url;
    item.length = length;
    item.signature = signature;
    return item;
}

} // namespace

std::optional<UpdateFeed> AppcastParser::parse(const QByteArray& body, QString* error)
{
    // Return path for the failures below: fills the caller's error, if one was given, and yields
    // no feed.
    const auto refused = [error](const QString& why) -> std::optional<UpdateFeed> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss")) {
        // An empty or broken body gives the XML parser's own message; the fixed text is for
        // well-formed XML with another root.
        return refused(reader.hasError() ? reader.errorString() : QStringLiteral("The feed is not an RSS document"));
    }
    UpdateFeed feed;
    bool sawChannel = false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        // Set before any item is read, so a channel without usable items gives an empty feed
        // rather than an error.
        sawChannel = true;
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            RawItem raw;
            readItem(reader, raw);
            if (const std::optional<UpdateItem> item = checked(raw)) {
                feed.items.append(*item);
            }
        }
    }
    // Whatever follows the root must be well formed too, or the feed may have been cut short.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    // readNextStartElement returns false both at an end tag and on an error, so the loops above
    // cannot tell a finished feed from a broken one. This test decides, and must come before the
    // items are returned.
    if (reader.hasError()) {
        return refused(reader.errorString());
    }
    if (!sawChannel) {
        return refused(QStringLiteral("The feed has no channel"));
    }
    return feed;
}
