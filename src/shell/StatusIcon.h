#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// What the status-bar button shows: an image and a short title (" 12", "!", or the product's
// first letter when there is no image). A tray icon has no title, so the title is drawn on the
// icon as a badge and repeated in the tooltip.
struct StatusIcon {
    QImage image;
    QString title;

    // Both permissions granted: the reachability image and the capture count (none when 0).
    // A permission missing: the warning symbol and "!".
    static StatusIcon decide(bool permissionsGranted, const QImage& reachabilityImage, qint64 captureCount);

    // The symbols drawn for the button, 18 x 14 device-independent pixels: the application's mark
    // with an amber warning triangle, or with a red recording dot.
    static QImage warningSymbol();
    static QImage recordingSymbol();

    // The title drawn over the image: only a capture count ("12"); the warning's "!" is already in
    // its symbol, and a title without an image is drawn as the icon itself.
    QString badge() const;
    // The image with the badge, `side` pixels square, for the tray.
    QImage trayImage(int side) const;
    // trayImage() at each size a tray asks for.
    QIcon trayIcon() const;
    QString toolTip() const;
};
