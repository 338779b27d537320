#include "EmojiText.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t kJoiner = 0x200D;
constexpr char16_t kEmojiSelector = 0xFE0F;

bool isEmojiSequence(QStringView cluster)
{
    return cluster.contains(QChar(kJoiner)) || cluster.contains(QChar(kEmojiSelector));
}

} // namespace

namespace EmojiText {

bool hasEmojiSequence(const QString& text)
{
    return isEmojiSequence(text);
}

QString richText(const QString& text)
{
    QString html;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        if (cluster == u"\n") {
            html += QStringLiteral("<br>");
        } else if (isEmojiSequence(cluster)) {
            html += QStringLiteral("<span style=\"font-family: 'Noto Color Emoji'\">") + cluster.toString() +
                    QStringLiteral("</span>");
        } else {
            html += cluster.toString().toHtmlEscaped();
        }
        start = end;
    }
    return html;
}

} // namespace EmojiText
