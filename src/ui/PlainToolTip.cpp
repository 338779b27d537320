#include "ui/PlainToolTip.h"

QString plainToolTip(const QString& text)
{
    if (text.isEmpty()) {
        return text;
    }
    // Qt guesses whether a tool tip is rich text; an escaped text marked as rich shows as written.
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</qt>");
}
