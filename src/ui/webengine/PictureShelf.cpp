/*
 * Keeps pictures in a hash keyed by digest, with a count of puttings that put raises and takeBack
 * lowers. The same path string ties the methods together: put issues it, pictureAt looks it up and
 * withPicturesHeld turns it back into data.
 */
#include "PictureShelf.h"

#include "platform/OutsidePicture.h"
#include "platform/PictureInMarkup.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <array>

const QString PictureShelf::kScheme = QStringLiteral("quorbelle-picture");

PictureShelf::PictureShelf()
{
    std::array<quint32, 8> secret{};
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    m_secret = QByteArray(reinterpret_cast<const char*>(secret.data()), sizeof(secret));
}

QString PictureShelf::put(QStringView address)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(m_secret);
    digest.addData(address.toUtf8());
    // SHA-256 gives 32 bytes, so the path is 64 lowercase hex digits, the form withPicturesHeld
    // searches for.
    const QString path = QString::fromLatin1(digest.result().toHex());
    Held& held = m_held[path];
    // Zero means the lookup above has just inserted the entry; a repeated address skips decoding
    // and only raises the count.
    if (held.puttings == 0) {
        QByteArray bytes = heldPictureBytes(address);
        const char* format = OutsidePicture::rasterFormatOf(bytes);
        if (!format) {
            // Without this, the empty entry would stay and pictureAt would find it.
            m_held.remove(path);
            return QString();
        }
        held.picture = {std::move(bytes), QByteArray("image/") + format};
    }
    ++held.puttings;
    return kScheme + u':' + path;
}

void PictureShelf::takeBack(const QString& shelved)
{
    const QString path = shelved.mid(kScheme.size() + 1);
    const auto held = m_held.find(path);
    // Put twice, a picture goes from 2 to 1 and stays; the next call reaches 0 and erases it.
    if (held != m_held.end() && --held->puttings == 0) {
        m_held.erase(held);
    }
}

QString PictureShelf::withPicturesHeld(const QString& html) const
{
    static const QRegularExpression shelved(kScheme + QStringLiteral(":([0-9a-f]{64})"));
    QString out;
    qsizetype copied = 0;
    for (auto it = shelved.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto held = m_held.constFind(match.captured(1));
        if (held == m_held.constEnd()) {
            // An unknown address stays as written: copied does not move, so the next slice
            // includes it.
            continue;
        }
        out += QStringView(html).sliced(copied, match.capturedStart() - copied);
        out += QStringLiteral("data:") + QString::fromLatin1(held->picture.mimeType) + QStringLiteral(";base64,") +
               QString::fromLatin1(held->picture.bytes.toBase64());
        copied = match.capturedEnd();
    }
    return out + QStringView(html).sliced(copied);
}

std::optional<PictureShelf::Picture> PictureShelf::pictureAt(const QUrl& address) const
{
    const auto held = m_held.constFind(address.path());
    if (held == m_held.constEnd()) {
        return std::nullopt;
    }
    return held->picture;
}
