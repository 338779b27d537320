/*
 * Passes HTML through unchanged unless a tag such as script or img loads from an http, https or //
 * address; such a page is shown as its own source text instead.
 */
#include "popup/HtmlPayload.h"

#include "core/Logger.h"
#include "popup/Linkify.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& externalResourcePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<\s*(script|link|img|iframe|audio|video)[^>]*(src|href)\s*=\s*("|')(http|https|//)[^"']*(?:"|')[^>]*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString makeHtmlPayload(const QString& htmlContent, Logger& logger)
{
    if (!externalResourcePattern().match(htmlContent).hasMatch()) {
        return htmlContent;
    }
    QLOG(logger, LogLevel::debug, "makePayload()",
        QStringLiteral("ℹ️ Detected external resources in HTML, falling back to plain-text rendering."));
    // The line breaks go in after the escaping, which would otherwise turn them into visible tags.
    return linkifyAndEscapeHTML(htmlContent, true).replace(u'\n', QLatin1String("<br>"));
}
