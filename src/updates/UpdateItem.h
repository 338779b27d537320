#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// One release offered by the update feed.
struct UpdateItem {
    // What users see ("1.17").
    QString displayVersion;
    // What versions are compared by ("1.17.0").
    QString version;
    std::optional<QDateTime> date;
    // The archive to download (the enclosure's address).
    std::optional<QUrl> fileURL;
    // The release notes.
    std::optional<QString> itemDescription;
    // The archive's length in bytes, as the feed announces it.
    qint64 length = 0;
    // Ed25519 signature of the archive (64 bytes).
    QByteArray signature;
};

// What the update feed lists.
struct UpdateFeed {
    QList<UpdateItem> items;
};

// Why a check, a download or an installation did not go through.
struct UpdateError {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;
    QVariantMap userInfo;

    // "Error Domain=<domain> Code=<code> "<description>"", with the user info when there is any.
    QString text() const;
};
