/*
 * Turns maps of relative path to content into folders, gzipped tar archives and the feed that
 * offers them. A release is put together in order: files, archive bytes, a signature over those
 * bytes, then a feed item that carries the signature. One way to an archive goes through a
 * temporary folder and the system's tar; the other lays out tar headers byte by byte, for entries
 * a plain folder could not give. Only signing needs an object, for its key pair; the rest is
 * static and works on its arguments.
 */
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
    // The result is 0 on the first call and 1 when the library is already set up, so a second
    // object in one process makes its keys too.
    if (sodium_init() >= 0) {
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_publicKey.data()),
                            reinterpret_cast<unsigned char*>(m_secretKey.data()));
    }
}

QByteArray UpdateRelease::sign(const QByteArray& data) const
{
    // The buffer has its full size beforehand because libsodium writes a fixed number of raw
    // bytes; that is also why no length is asked back. feed() does the base64.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
    return signature;
}

UpdateRelease::Files UpdateRelease::applicationFiles(const QByteArray& version, bool withMarker)
{
    Files files{{QStringLiteral("quorbelle"), "#!/bin/sh\necho " + version + "\n"},
                {QStringLiteral("resources/version.txt"), version}};
    if (withMarker) {
        files.insert(QStringLiteral(".quorbelle-installation"), version + "\n");
    }
    return files;
}

bool UpdateRelease::writeFolder(const QString& folder, const Files& files)
{
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = folder + QLatin1Char('/') + file.key();
        // Keys may name subfolders, such as resources/version.txt. This also makes `folder`
        // itself, and succeeds when the path exists already.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        // A short or failed write ends the work at once and leaves the files written before it in
        // place.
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
    // Hidden is needed for the installation marker, whose name starts with a dot. Keys are made
    // relative to `folder`, so the result compares directly with the map given to writeFolder().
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
    // The archive is written beside the root folder, not in it, so tar does not pick up its own
    // output.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), out, QStringLiteral("-C"), root, QStringLiteral(".")});
    if (!tar.waitForFinished(30000) || tar.exitCode() != 0) {
        return {};
    }
    QFile in(out);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

namespace {

// Swaps equally many bytes, so the header keeps its length and later offsets stay right. A longer
// value is cut at `size`, a shorter one leaves the rest of the field as it was.
void putField(QByteArray& header, int offset, int size, const QByteArray& value)
{
    header.replace(offset, qMin<qsizetype>(value.size(), size), value.left(size));
}

void putNumber(QByteArray& header, int offset, int size, qint64 value)
{
    // Octal digits fill all but the last byte, which stays NUL: 0644 in a field of 8 becomes
    // "0000644".
    putField(header, offset, size, QByteArray::number(value, 8).rightJustified(size - 1, '0'));
}

QByteArray tarMember(const UpdateRelease::Member& member)
{
    QByteArray header(512, '\0');
    putField(header, 0, 100, member.name.toUtf8());
    putNumber(header, 100, 8, member.mode);
    putNumber(header, 108, 8, 0);
    putNumber(header, 116, 8, 0);
    putNumber(header, 124, 12, member.data.size());
    // A constant time keeps the header the same from run to run.
    putNumber(header, 136, 12, 1765800000);
    header[156] = member.type;
    putField(header, 157, 100, member.linkTarget.toUtf8());
    // The length is given because the text holds a NUL, and the literal is split because "\000"
    // would be read as a single character.
    putField(header, 257, 8,
             QByteArray("ustar\0"
                        "00",
                        8));
    putNumber(header, 329, 8, 1);
    putNumber(header, 337, 8, 3);
    // The checksum is taken with its own field as spaces.
    header.replace(148, 8, QByteArray(8, ' '));
    // Bytes are added as unsigned: a UTF-8 name has bytes above 127, which a signed char would
    // subtract. The sum is at most 512 * 255 = 130560, which fits the six octal digits below.
    int sum = 0;
    for (const char byte : header) {
        sum += uchar(byte);
    }
    putField(header, 148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    QByteArray data = member.data;
    // Data fills whole blocks of 512: 5 bytes get 507 more, while 0 or 512 bytes get none.
    data.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return header + data;
}

} // namespace

QByteArray UpdateRelease::craftedArchive(const Files& files, const QList<Member>& more)
{
    QByteArray tar;
    for (auto file = files.begin(); file != files.end(); ++file) {
        // These come first, so a member of `more` can link to one of them or repeat its name.
        tar += tarMember({file.key(), '0', file.key() == QLatin1String("quorbelle") ? 0755 : 0644, file.value(), {}});
    }
    for (const Member& member : more) {
        tar += tarMember(member);
    }
    // Two blocks of zeros mark the end of a tar.
    tar += QByteArray(1024, '\0');
    QProcess gzip;
    // With -n the gzip header carries no name or time.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    gzip.write(tar);
    // gzip reads until its input ends; with the channel open it would not finish and the wait
    // would run out.
    gzip.closeWriteChannel();
    if (!gzip.waitForFinished(30000) || gzip.exitCode() != 0) {
        return {};
    }
    return gzip.readAllStandardOutput();
}

QByteArray UpdateRelease::feed(const QList<Item>& items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:quorbelle=\"https://quorbelle.app/xml-namespaces/update\">\n"
                     "<channel><title>Quorbelle</title>\n";
    for (const Item& item : items) {
        xml += "<item><title>Version " + item.displayVersion.toHtmlEscaped().toUtf8() +
               "</title>"
               "<pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>";
        if (!item.notes.isEmpty()) {
            xml += "<description><![CDATA[" + item.notes.toUtf8() + "]]></description>";
        }
        xml += "<quorbelle:version>" + item.version.toUtf8() + "</quorbelle:version>";
        if (!item.displayVersion.isEmpty()) {
            xml += "<quorbelle:shortVersionString>" + item.displayVersion.toUtf8() + "</quorbelle:shortVersionString>";
        }
        // Empty fields and a length of 0 leave their element or attribute out, so a feed can list
        // an unsigned item.
        if (!item.signature.isEmpty()) {
            xml += "<quorbelle:edSignature>" + item.signature.toBase64() + "</quorbelle:edSignature>";
        }
        // The address is percent-encoded first, then escaped for the attribute, since a query may
        // hold an ampersand.
        xml += "<enclosure url=\"" + QString::fromUtf8(item.url.toEncoded()).toHtmlEscaped().toUtf8() + "\"";
        if (item.length > 0) {
            xml += " length=\"" + QByteArray::number(item.length) + "\"";
        }
        xml += " type=\"application/gzip\"/></item>\n";
    }
    return xml + "</channel></rss>\n";
}
