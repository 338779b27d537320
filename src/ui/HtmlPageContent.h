#pragma once

#include <QString>
#include <QStringList>

// What an HTML view's page shows: blocks of markup one after the other. A stream that grows only
// the last block changes nothing else the page already has.
struct HtmlPageContent {
    QStringList blocks;

    static HtmlPageContent of(const QString& html) { return {{html}}; }

    // The blocks' markup.
    QString html() const;

    bool operator==(const HtmlPageContent&) const = default;
};
