/*
 * Builds the fixed tail of the name first and gives the encoded session identifier whatever bytes
 * remain.
 */
#include "CaptureFileName.h"

namespace {

bool isSafe(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '-';
}

// The identifier's UTF-8 bytes, encoded, within `limit` bytes.
QByteArray encodedIdentifier(const QString& sessionId, qsizetype limit)
{
    QByteArray encoded;
    for (const char byte : sessionId.toUtf8()) {
        // Works byte by byte, so "é" (C3 A9 in UTF-8) becomes "%C3%A9", six bytes of the limit.
        const QByteArray piece = isSafe(byte) ? QByteArray(1, byte) : "%" + QByteArray(1, byte).toHex().toUpper();
        // Stops at the first piece that does not fit, so the result is always an unbroken
        // beginning of the identifier.
        if (encoded.size() + piece.size() > limit) {
            break;
        }
        encoded += piece;
    }
    return encoded;
}

} // namespace

QString CaptureFileName::make(const QString& sessionId, const QString& kind, const QString& timestamp,
                              const QString& extension, int copy)
{
    const QString suffix = copy > 0 ? QStringLiteral("-%1").arg(copy) : QString();
    const QByteArray tail =
        (QLatin1Char('_') + kind + QLatin1Char('_') + timestamp + suffix + QLatin1Char('.') + extension).toUtf8();
    // The tail is never cut: one of 40 bytes leaves 248 - 40 = 208 for the identifier.
    return QString::fromUtf8(encodedIdentifier(sessionId, kMaximumBytes - tail.size()) + tail);
}
