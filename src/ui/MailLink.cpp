/*
 * Cuts the query of a mailto address down to the fields isMessageField() accepts and drops the
 * fragment. The same query is read once encoded and once decoded, and the two lists are walked in
 * step: the decoded name decides, the encoded pair is kept.
 */
#include "ui/MailLink.h"

#include <QUrlQuery>
#include <array>

namespace {

bool isMessageField(const QString& decodedName)
{
    static constexpr std::array names = {QLatin1StringView("to"), QLatin1StringView("cc"), QLatin1StringView("bcc"),
                                         QLatin1StringView("subject"), QLatin1StringView("body")};
    for (QLatin1StringView name : names) {
        if (decodedName.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QUrl withOnlyMessageFields(const QUrl& url)
{
    if (url.scheme().compare(QLatin1StringView("mailto"), Qt::CaseInsensitive) != 0) {
        return url;
    }
    const QUrlQuery fields(url.query(QUrl::FullyEncoded));
    // Each field is judged by its decoded name ("%61ttach" is "attach") and kept as it was written.
    const QList<std::pair<QString, QString>> encoded = fields.queryItems(QUrl::FullyEncoded);
    const QList<std::pair<QString, QString>> decoded = fields.queryItems(QUrl::FullyDecoded);
    QStringList kept;
    for (qsizetype index = 0; index < encoded.size() && index < decoded.size(); ++index) {
        if (isMessageField(decoded.at(index).first)) {
            // A field written without "=" gains one: "subject" becomes "subject=".
            kept.append(encoded.at(index).first + QLatin1Char('=') + encoded.at(index).second);
        }
    }
    QUrl message(url);
    message.setFragment(QString());
    // A null query removes the "?" too, where an empty one would leave it standing.
    message.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return message;
}
