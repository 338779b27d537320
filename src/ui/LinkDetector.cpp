#include "ui/LinkDetector.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?<![\w@.%+\-/])(?:(?<web>(?:https?|ftp)://|www\.)[^\s<>"]+)re"
                       R"re(|(?<mail>[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Drops what ends the sentence rather than the address: ".", ",", quotes and the like, and a
// closing bracket without its opening one inside the link.
qsizetype trimmedLength(QStringView link)
{
    const QStringView closers(u")]}");
    const QStringView openers(u"([{");
    // How many of each bracket the kept part still holds, kept up to date as the end moves in,
    // so a link that ends in a long run of brackets is trimmed in one pass.
    qsizetype open[3] = {};
    qsizetype close[3] = {};
    for (const QChar c : link) {
        if (const auto i = openers.indexOf(c); i >= 0) {
            ++open[i];
        } else if (const auto j = closers.indexOf(c); j >= 0) {
            ++close[j];
        }
    }
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        const auto closing = closers.indexOf(last);
        const bool sentenceEnd = QStringView(u".,;:!?'\"*").contains(last);
        const bool unopened = closing >= 0 && open[closing] < close[closing];
        if (!sentenceEnd && !unopened) {
            break;
        }
        if (closing >= 0) {
            --close[closing];
        }
        --length;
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
            found.append({match.capturedStart(), match.capturedLength(), QStringLiteral("mailto:") + match.captured()});
            continue;
        }
        const qsizetype length = trimmedLength(match.capturedView());
        const QString link = match.captured().first(length);
        if (length <= match.captured(u"web").size()) {
            continue; // a bare scheme or "www." with nothing after it
        }
        const bool schemeless = match.captured(u"web").compare(u"www.", Qt::CaseInsensitive) == 0;
        found.append({match.capturedStart(), length, schemeless ? QStringLiteral("http://") + link : link});
    }
    return found;
}
