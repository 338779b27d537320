#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

// A signed release as the update feed offers it: an Ed25519 key pair made for the test, a
// .tar.gz of an application folder signed with it, and the feed that lists it.
class UpdateRelease {
public:
    // Files of an application folder, by relative path.
    using Files = QMap<QString, QByteArray>;

    // A key pair of its own.
    UpdateRelease();

    QString publicKeyBase64() const { return QString::fromLatin1(m_publicKey.toBase64()); }
    QByteArray sign(const QByteArray& data) const;

    // An application folder's files: the binary (a script that prints `tag`), a resource and,
    // when `withMarker`, the installation marker.
    static Files applicationFiles(const QByteArray& tag, bool withMarker = true);
    // Writes `files` into `folder` (the binary executable).
    static bool writeFolder(const QString& folder, const Files& files);
    // What a folder holds, read back (folders themselves are left out).
    static Files readFolder(const QString& folder);
    // A .tar.gz of `files` at the archive's root; empty on failure.
    static QByteArray archive(const Files& files);

    struct Item {
        QString version;
        QString displayVersion;
        QUrl url;
        qint64 length = 0;
        QByteArray signature;
        QString notes;
    };
    // An RSS feed listing `items`.
    static QByteArray feed(const QList<Item>& items);

private:
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};
