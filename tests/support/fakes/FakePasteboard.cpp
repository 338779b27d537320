/*
 * Reads and writes share one in-memory snapshot, `content`, and `count` rises with each change
 * made through these methods. A copy by another application raises `count` alone, while restore()
 * and the write methods raise `writes` too. Text, HTML and image writes all end in write(), which
 * replaces the whole list of formats.
 */
#include "FakePasteboard.h"

#include <QBuffer>

void FakePasteboard::copyFromOtherApplication(const PasteboardSnapshot& snapshot)
{
    content = snapshot;
    ++count;
}

QByteArray FakePasteboard::data(const QString& format) const
{
    for (const auto& [name, bytes] : content.formats) {
        if (name == format) {
            return bytes;
        }
    }
    return {};
}

std::optional<QString> FakePasteboard::text()
{
    const QByteArray bytes = data(QStringLiteral("text/plain"));
    // A missing format and an empty one read alike: after writing an empty text there is no text.
    return bytes.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(bytes));
}

std::optional<QString> FakePasteboard::html()
{
    const QByteArray bytes = data(QStringLiteral("text/html"));
    return bytes.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(bytes));
}

PasteboardSnapshot FakePasteboard::snapshot()
{
    ++snapshots;
    if (ownerStopsAnswering) {
        PasteboardSnapshot partial;
        partial.complete = false;
        return partial;
    }
    return content;
}

void FakePasteboard::restore(const PasteboardSnapshot& snapshot)
{
    // A partial snapshot lacks formats, so putting it back would wipe `content`; neither counter
    // moves.
    if (!snapshot.complete) {
        return;
    }
    content = snapshot;
    ++count;
    ++writes;
}

bool FakePasteboard::writeText(const QString& text)
{
    return write({{QStringLiteral("text/plain"), text.toUtf8()}});
}

bool FakePasteboard::writeHtmlWithText(const QString& html, const QString& text)
{
    // Both formats go in one write, since a second write would replace the first; `count` rises by
    // one.
    return write({{QStringLiteral("text/html"), html.toUtf8()}, {QStringLiteral("text/plain"), text.toUtf8()}});
}

bool FakePasteboard::writeImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return write({{QStringLiteral("image/png"), png}});
}

bool FakePasteboard::write(const QList<std::pair<QString, QByteArray>>& formats)
{
    if (refuseWrites) {
        return false;
    }
    content.formats = formats;
    ++count;
    ++writes;
    return true;
}
