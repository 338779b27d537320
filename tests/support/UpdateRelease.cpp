#include "UpdateRelease.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sodium.h>

UpdateRelease::UpdateRelease()
    : m_publicKey(crypto_sign_PUBLICKEYBYTES, '\0')
    , m_secretKey(crypto_sign_SECRETKEYBYTES, '\0')
{
    if (sodium_init() >= 0) {
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_publicKey.data()),
                            reinterpret_cast<unsigned char*>(m_secretKey.data()));
    }
}

QByteArray UpdateRelease::sign(const QByteArray& data) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
    return signature;
}

UpdateRelease::Files UpdateRelease::applicationFiles(const QByteArray& tag, bool withMarker)
{
    Files files{{QStringLiteral("quorbelle"), "#!/bin/sh\necho " + tag + "\n"},
                {QStringLiteral("resources/version.txt"), tag}};
    if (withMarker) {
        files.insert(QStringLiteral(".quorbelle-installation"), QByteArray());
    }
    return files;
}

bool UpdateRelease::writeFolder(const QString& folder, const Files& files)
{
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = folder + QLatin1Char('/') + file.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size()) {
            return false;
        }
        if (file.key() == QLatin1String("quorbelle")) {
            out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        }
    }
    return true;
}

UpdateRelease::Files UpdateRelease::readFolder(const QString& folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), in.readAll());
    }
    return files;
}

QByteArray UpdateRelease::archive(const Files& files)
{
    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("root"));
    if (!writeFolder(root, files)) {
        return {};
    }
    const QString out = work.filePath(QStringLiteral("release.tar.gz"));
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), out, QStringLiteral("-C"), root, QStringLiteral(".")});
    if (!tar.waitForFinished(30000) || tar.exitCode() != 0) {
        return {};
    }
    QFile in(out);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QByteArray UpdateRelease::feed(const QList<Item>& items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:quorbelle=\"https://quorbelle.app/xml-namespaces/update\">\n"
                     "<channel><title>Quorbelle</title>\n";
    for (const Item& item : items) {
        xml += "<item><title>Version " + item.displayVersion.toHtmlEscaped().toUtf8() + "</title>"
               "<pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>";
        if (!item.notes.isEmpty()) {
            xml += "<description><![CDATA[" + item.notes.toUtf8() + "]]></description>";
        }
        xml += "<quorbelle:version>" + item.version.toUtf8() + "</quorbelle:version>";
        if (!item.displayVersion.isEmpty()) {
            xml += "<quorbelle:shortVersionString>" + item.displayVersion.toUtf8() + "</quorbelle:shortVersionString>";
        }
        if (!item.signature.isEmpty()) {
            xml += "<quorbelle:edSignature>" + item.signature.toBase64() + "</quorbelle:edSignature>";
        }
        xml += "<enclosure url=\"" + QString::fromUtf8(item.url.toEncoded()).toHtmlEscaped().toUtf8() + "\"";
        if (item.length > 0) {
            xml += " length=\"" + QByteArray::number(item.length) + "\"";
        }
        xml += " type=\"application/gzip\"/></item>\n";
    }
    return xml + "</channel></rss>\n";
}
