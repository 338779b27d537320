#pragma once

#include <QByteArray>
#include <QList>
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

    // An application folder's files: the binary (a script that prints `version`), a resource and,
    // when `withMarker`, the installation marker holding `version`.
    static Files applicationFiles(const QByteArray& version, bool withMarker = true);
    // Writes `files` into `folder` (the binary executable).
    static bool writeFolder(const QString& folder, const Files& files);
    // What a folder holds, read back (folders themselves are left out).
    static Files readFolder(const QString& folder);
    // A .tar.gz of `files` at the archive's root; empty on failure.
    static QByteArray archive(const Files& files);

    // A tar member written as given, whatever a file system would allow.
    struct Member {
        QString name;
        // The ustar type: '0' file, '1' hard link, '2' symbolic link, '3' character device,
        // '5' folder, '6' FIFO.
        char type = '0';
        int mode = 0644;
        QByteArray data;
        QString linkTarget;
    };
    // A .tar.gz of `files` (the binary executable) followed by `more`; empty on failure.
    static QByteArray craftedArchive(const Files& files, const QList<Member>& more);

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
