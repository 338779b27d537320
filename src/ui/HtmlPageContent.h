#pragma once

#include <QString>
#include <QStringList>

// What an HTML view's page shows: blocks of markup one after the other, then a tail of plain text
// at the end of the last block. A stream that grows only the last block or the tail changes
// nothing the page already has.
struct HtmlPageContent {
    QStringList blocks;
    // Shown as text, in the last block's tail holder (an element of the class "content-tail"
    // there), else after the blocks.
    QString tail;

    static HtmlPageContent of(const QString& html) { return {{html}, {}}; }

    // The blocks' markup followed by the tail escaped.
    QString html() const;

    bool operator==(const HtmlPageContent&) const = default;
};
