#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Everything the pasteboard held at one moment: each format (a MIME type) with its bytes, in the
// order the owner listed them. Formats that gave no bytes are not kept.
struct PasteboardSnapshot {
    QList<std::pair<QString, QByteArray>> formats;
    // False when the owner did not hand over every format in time: putting back part of the
    // user's contents, or none, would lose the rest, so such a snapshot is never restored.
    bool complete = true;

    bool isEmpty() const { return formats.isEmpty(); }
};
