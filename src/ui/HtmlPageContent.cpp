/*
 * Joins the blocks with nothing between them; no blocks give an empty string.
 */
#include "ui/HtmlPageContent.h"

QString HtmlPageContent::html() const
{
    return blocks.join(QString());
}
