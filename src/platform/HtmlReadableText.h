#pragma once

#include <QString>

// What a reader of `html` sees, as plain text: tags rendered out, entities decoded, white space
// collapsed, and a line break for each <br> and between paragraphs and list items, as browsers
// put on the clipboard when their rendered HTML is copied. Images leave nothing behind.
QString htmlReadableText(const QString& html);

// What a reader of `html` sees, from one reading of it: its plain text (htmlReadableText) and the
// same as markup of our own for an editor that takes rich text (ReadableHtmlWriter).
struct ReadableMarkup {
    QString text;
    QString html;
};
ReadableMarkup htmlReadableMarkup(const QString& html);
