/*
 * Rebuilds a mailto link from the parts that pass inspection and hands other schemes back
 * untouched. The path is decoded and checked first, and one bad address refuses the whole link; a
 * query field that fails is merely left out. Both go through plainAddresses(), so the same address
 * rules hold in the path and in to, cc and bcc.
 */
#include "platform/MailLink.h"

#include <QStringList>
#include <QUrlQuery>
#include <algorithm>
#include <array>

namespace {

enum class Field { dropped, addresses, text };

Field fieldOf(const QString& decodedName)
{
    static constexpr std::array addressFields = {QLatin1StringView("to"), QLatin1StringView("cc"),
                                                 QLatin1StringView("bcc")};
    static constexpr std::array textFields = {QLatin1StringView("subject"), QLatin1StringView("body")};
    const auto named = [&](QLatin1StringView name) { return decodedName.compare(name, Qt::CaseInsensitive) == 0; };
    if (std::any_of(addressFields.begin(), addressFields.end(), named)) {
        return Field::addresses;
    }
    if (std::any_of(textFields.begin(), textFields.end(), named)) {
        return Field::text;
    }
    return Field::dropped;
}

// The characters of an address's name besides letters and digits: those a mail address may hold
// that mean nothing in a link ("?", "&", "=", "#", "%" and "/" do).
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u".!$'*+-^_`{|}~").contains(c);
}

bool isHostCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'.';
}

bool isPlainAddress(QStringView address)
{
    const qsizetype at = address.indexOf(u'@');
    // Exactly one "@" with something before it: "@host" gives 0, "name" gives -1, and "a@b@c" has
    // differing first and last positions.
    if (at <= 0 || at != address.lastIndexOf(u'@')) {
        return false;
    }
    const QStringView name = address.first(at);
    const QStringView host = address.sliced(at + 1);
    return std::all_of(name.begin(), name.end(), isNameCharacter) && !host.isEmpty() &&
           std::all_of(host.begin(), host.end(), isHostCharacter) && !host.startsWith(u'.') && !host.endsWith(u'.') &&
           !host.contains(u"..");
}

// The decoded addresses, joined by commas again, when each is a plain address.
std::optional<QString> plainAddresses(const QString& decoded)
{
    // Empty parts are kept, so "a@b,,c@d" yields an empty item and is refused, as is an empty
    // string; blanks around a comma are trimmed away.
    QStringList addresses = decoded.split(u',');
    for (QString& address : addresses) {
        address = address.trimmed();
        if (!isPlainAddress(address)) {
            return std::nullopt;
        }
    }
    return addresses.join(u',');
}

QString messageFields(const QUrl& url)
{
    const QUrlQuery fields(url.query(QUrl::FullyEncoded));
    // Each field is judged by its decoded name ("%61ttach" is "attach") and value, and kept as it
    // was written.
    const QList<std::pair<QString, QString>> encoded = fields.queryItems(QUrl::FullyEncoded);
    // Both lists come from the same query in the same order, so one index names the same field in
    // each.
    const QList<std::pair<QString, QString>> decoded = fields.queryItems(QUrl::FullyDecoded);
    QStringList kept;
    for (qsizetype index = 0; index < encoded.size() && index < decoded.size(); ++index) {
        const Field field = fieldOf(decoded.at(index).first);
        // An address field is dropped whole if one of its addresses fails. "Subject=a%26b" passes
        // and keeps its "%26", which decoded would start another field.
        if (field == Field::text || (field == Field::addresses && plainAddresses(decoded.at(index).second))) {
            kept.append(encoded.at(index).first + QLatin1Char('=') + encoded.at(index).second);
        }
    }
    return kept.join(QLatin1Char('&'));
}

} // namespace

std::optional<QUrl> mailLinkToOpen(const QUrl& url)
{
    if (url.scheme().compare(QLatin1StringView("mailto"), Qt::CaseInsensitive) != 0) {
        return url;
    }
    const std::optional<QString> addresses = plainAddresses(url.path(QUrl::FullyDecoded));
    if (!addresses) {
        return std::nullopt;
    }
    QUrl message(url);
    message.setPath(*addresses, QUrl::DecodedMode);
    message.setFragment(QString());
    const QString fields = messageFields(url);
    // A null query removes the "?" as well; the kept fields are still percent-encoded, hence the
    // strict parsing.
    message.setQuery(fields.isEmpty() ? QString() : fields, QUrl::StrictMode);
    return message;
}
