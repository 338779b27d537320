#pragma once

#include "ui/HtmlPageContent.h"

#include <QJsonObject>

// What a page that shows one content needs to show the next: the blocks from the first that
// differs on.
struct HtmlPageUpdate {
    // Blocks kept from the page's content; the rest are replaced by `blocks`.
    qsizetype keep = 0;
    QStringList blocks;

    static HtmlPageUpdate between(const HtmlPageContent& shown, const HtmlPageContent& wanted);
    // The update as the channel carries it, and back; an object that is not one reads as an
    // update that replaces everything with nothing.
    QJsonObject toJson() const;
    static HtmlPageUpdate fromJson(const QJsonObject& object);

    // `content` as the page shows it after this update.
    void applyTo(HtmlPageContent& content) const;
};
