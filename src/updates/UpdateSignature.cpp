/*
 * Checks a downloaded file against an announced length and a detached Ed25519 signature, with
 * libsodium doing the cryptography. The caller prepares the library through initialize and turns
 * the key's text into raw bytes through decodePublicKey, which verify then takes. The checks in
 * verify run from cheap to costly, and the first that fails decides the error code.
 */
#include "UpdateSignature.h"

#include "UpdateTransfer.h"

#include <QFile>
#include <sodium.h>

bool UpdateSignature::initialize()
{
    // 0 the first time, 1 when already done, -1 on failure.
    return sodium_init() >= 0;
}

std::optional<QByteArray> UpdateSignature::decodePublicKey(const QString& base64)
{
    // Surrounding white space is dropped first, because the strict option makes decoding fail on
    // characters outside the base64 alphabet.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES) {
        return std::nullopt;
    }
    return decoded.decoded;
}

std::optional<UpdateError> UpdateSignature::verify(const QString& path, qint64 length, const QByteArray& signature,
                                                   const QByteArray& publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return UpdateTransfer::error(UpdateTransfer::writeFailed,
                                     QStringLiteral("Could not read the download: ") + file.errorString());
    }
    // This has to come before the mapping, which covers `length` bytes: touching mapped pages
    // beyond the end of a shorter file can crash the process.
    if (file.size() != length) {
        return UpdateTransfer::error(
            UpdateTransfer::lengthMismatch,
            QStringLiteral("The download has %1 bytes, the feed announced %2").arg(file.size()).arg(length));
    }
    // libsodium gets bare pointers and reads fixed sizes from them, so a shorter array would be
    // read past its end.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return UpdateTransfer::error(UpdateTransfer::signatureMismatch,
                                     QStringLiteral("The update's signature or the release key is malformed"));
    }
    // The verification wants the whole message in one contiguous buffer; a mapping gives that
    // without loading the archive onto the heap.
    uchar* bytes = file.map(0, length);
    if (bytes == nullptr) {
        return UpdateTransfer::error(UpdateTransfer::writeFailed,
                                     QStringLiteral("Could not read the download: ") + file.errorString());
    }
    const int verdict = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                                    bytes, static_cast<unsigned long long>(length),
                                                    reinterpret_cast<const unsigned char*>(publicKey.constData()));
    file.unmap(bytes);
    if (verdict != 0) {
        return UpdateTransfer::error(UpdateTransfer::signatureMismatch,
                                     QStringLiteral("The download's signature does not match the release key"));
    }
    return std::nullopt;
}
