#include "HtmlTagPattern.h"

#include <QRegularExpression>

bool containsHtmlTag(const QString& text)
{
    static const QRegularExpression pattern(kHtmlTagPattern.toString());
    return pattern.match(text).hasMatch();
}
