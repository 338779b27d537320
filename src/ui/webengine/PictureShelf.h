#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class QUrl;

// The pictures the pages may show, each put here by the application after it measured it, and
// served to the pages from an address of this shelf's own: a page's policy lets it load pictures
// from nowhere else, so one that was never measured costs nothing there, however it is spelled.
// A picture put several times is held once, until the last of those puttings is taken back.
class PictureShelf {
public:
    // The scheme of the shelf's addresses.
    static const QString kScheme;

    PictureShelf();

    // Puts the picture held in the "data:" address `address` on the shelf and answers the address
    // a page loads it from, or a null string when the address holds no raster picture.
    QString put(QStringView address);
    // Takes back one putting of the picture at `shelved`.
    void takeBack(const QString& shelved);

    struct Picture {
        QByteArray bytes;
        QByteArray mimeType;
    };
    // The picture at `address`; none when the shelf holds none there.
    std::optional<Picture> pictureAt(const QUrl& address) const;
    // `html` with each address of the shelf's in it written as the "data:" address of its picture,
    // for markup that leaves the page.
    QString withPicturesHeld(const QString& html) const;

private:
    struct Held {
        Picture picture;
        int puttings = 0;
    };
    // By their addresses' path: a digest of the "data:" address and a secret of this process, so
    // that markup cannot name a picture it did not hold itself.
    QHash<QString, Held> m_held;
    QByteArray m_secret;
};
