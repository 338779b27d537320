/*
 * Passes markup through unchanged unless it names external resources, and then shows all of it as
 * escaped text.
 */
#include "ui/HtmlPayload.h"

#include "core/HtmlTagPattern.h"
#include "core/Logger.h"
#include "ui/Linkify.h"

QString makeHtmlPayload(const QString& htmlContent, Logger& logger)
{
    if (!containsExternalResourceTag(htmlContent)) {
        return htmlContent;
    }
    QLOG(logger, LogLevel::debug, "makePayload()",
         QStringLiteral("ℹ️ Detected external resources in HTML, falling back to plain-text rendering."));
    return networkMarkupAsText(htmlContent);
}

QString networkMarkupAsText(const QString& html)
{
    // The break tags go in after the escaping, which would otherwise turn them into visible text.
    return linkifyAndEscapeHTML(html, true).replace(u'\n', QLatin1String("<br>"));
}
