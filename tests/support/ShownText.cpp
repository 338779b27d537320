/*
 * Decides between plain and rich text, and reads rich text back as plain words through an HTML
 * document.
 */
#include "ShownText.h"

#include "platform/InertTextDocument.h"

#include <QTextDocument>

QString shownText(const QString& text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        return text;
    }
    InertTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
