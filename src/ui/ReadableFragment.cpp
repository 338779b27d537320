#include "ui/ReadableFragment.h"

#include "platform/HtmlReadableText.h"
#include "ui/SandboxedMarkup.h"
#include "ui/TranscriptEscaping.h"

#include <QRegularExpression>

namespace {

const QString kPasteScheme = QStringLiteral("paste-turn");

// Where a block of the transcript begins, or one of its "Paste to App" buttons (with its turn).
const QRegularExpression& blockOrPasteButton()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"re(<div class='content-wrapper'|<button\s+data-turn-index="(\d+)"[^>]*>\s*Paste to App\s*</button>)re"));
    return pattern;
}

// Each markup box replaced by the text a reader of its markup sees.
QString withMarkupAsText(const QString& fragment)
{
    return withSandboxedMarkup(fragment, [](const QString& markup) -> QString {
        return QStringLiteral("<pre>") + escapeHTML(htmlReadableText(markup)) + QStringLiteral("</pre>");
    });
}

QString textParagraph(const QString& html)
{
    const QString text = htmlReadableText(html).trimmed();
    if (text.isEmpty()) {
        return QString();
    }
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + escapeHTML(text) + QStringLiteral("</p>");
}

} // namespace

QString readableFragmentHtml(const QString& fragment, bool pasteLinks)
{
    const QString html = withMarkupAsText(fragment);
    QString out;
    qsizetype copied = 0;
    // Each block and each suggestion is a paragraph of its own.
    for (auto it = blockOrPasteButton().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += textParagraph(html.mid(copied, match.capturedStart() - copied));
        if (!match.hasCaptured(1)) {
            copied = match.capturedStart();
            continue;
        }
        if (pasteLinks) {
            out += QStringLiteral("<p><a href=\"") + kPasteScheme + u':' + match.captured(1) +
                   QStringLiteral("\">Paste to App</a></p>");
        }
        copied = match.capturedEnd();
    }
    return out + textParagraph(html.mid(copied));
}

std::optional<int> pasteLinkTurn(const QUrl& link)
{
    if (link.scheme() != kPasteScheme) {
        return std::nullopt;
    }
    bool isNumber = false;
    const int turn = link.path().toInt(&isNumber);
    return isNumber && turn >= 0 ? std::optional(turn) : std::nullopt;
}
