#pragma once

#include "updates/UpdateItem.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Whether a downloaded archive is the one the feed announced: its length, then its Ed25519
// signature against the release key.
class UpdateSignature {
public:
    // Initialises the signature library; false when it cannot be used (nothing is then verified).
    static bool initialize();

    // The release key from its base64 text; none unless it decodes to a 32-byte key.
    static std::optional<QByteArray> decodePublicKey(const QString& base64);

    // None when the file at `path` has `length` bytes and `signature` over them verifies with
    // `publicKey`; otherwise why not.
    static std::optional<UpdateError> verify(const QString& path, qint64 length, const QByteArray& signature,
                                             const QByteArray& publicKey);
};
