/*
 * Doubles each ampersand: "R&D" becomes "R&&D".
 */
#include "ui/MenuItemText.h"

QString menuItemText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
