/*
 * Writes markup into boxes and finds them again to replace them. The pattern matches what
 * sandboxedMarkupBox() writes character by character, so the two must change together.
 */
#include "ui/SandboxedMarkup.h"

#include "ui/TranscriptEscaping.h"

#include <QRegularExpression>

namespace {

// The box as sandboxedMarkupBox() writes it; its value is escaped, so it holds no double quote.
const QRegularExpression& box()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<div class='sandboxed-markup' data-markup="([^"]*)"></div>)re"));
    return pattern;
}

} // namespace

QString sandboxedMarkupBox(const QString& markup)
{
    return QStringLiteral("<div class='sandboxed-markup' data-markup=\"") + escapeHTML(markup) +
           QStringLiteral("\"></div>");
}

QString withSandboxedMarkup(const QString& fragment, const std::function<QString(const QString& markup)>& replacement)
{
    QString out;
    qsizetype copied = 0;
    for (auto it = box().globalMatch(fragment); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(fragment).sliced(copied, match.capturedStart() - copied);
        // The replacement receives the markup unescaped, and its result goes into the output as it
        // is: one that wants to show text has to escape it.
        out += replacement(unescapeHTML(match.captured(1)));
        copied = match.capturedEnd();
    }
    return out + QStringView(fragment).sliced(copied);
}
