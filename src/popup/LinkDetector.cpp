/*
 * Finds web and mail addresses in plain text and returns the position, length and target of each.
 * One pattern matches generously; trimmedLength then cuts sentence punctuation from web links, so
 * that the length covers only the link itself.
 */
#include "popup/LinkDetector.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?<![\w@.\-/])(?:(?<web>(?:https?|ftp)://|www\.)[^\s<>"]+)re"
                       R"re(|(?<mail>[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Drops what ends the sentence rather than the address: ".", ",", quotes and the like, and a
// closing bracket without its opening one inside the link.
qsizetype trimmedLength(QStringView link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        if (QStringView(u".,;:!?'\"*").contains(last)) {
            --length;
            continue;
        }
        const auto closing = QStringView(u")]}").indexOf(last);
        if (closing >= 0) {
            const QChar opening = QStringView(u"([{")[closing];
            const QStringView kept = link.first(length);
            // "a_(b)" keeps its bracket, with one opening and one closing, while "a_b)" loses it,
            // with none against one.
            if (kept.count(opening) < kept.count(last)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

} // namespace

QList<LinkDetector::Match> LinkDetector::matches(const QString& text)
{
    QList<Match> found;
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(u"mail").isEmpty()) {
            // The pattern ends a mail address on a letter, so nothing needs trimming.
            found.append({match.capturedStart(), match.capturedLength(),
                QStringLiteral("mailto:") + match.captured()});
            continue;
        }
        const qsizetype length = trimmedLength(match.capturedView());
        const QString link = match.captured().first(length);
        if (length <= match.captured(u"web").size()) {
            continue;  // a bare scheme or "www." with nothing after it
        }
        const bool schemeless = match.captured(u"web").compare(u"www.", Qt::CaseInsensitive) == 0;
        found.append({match.capturedStart(), length, schemeless ? QStringLiteral("http://") + link : link});
    }
    return found;
}
