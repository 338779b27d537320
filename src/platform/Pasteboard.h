#pragma once

#include "PasteboardSnapshot.h"

#include <QImage>
#include <QString>
#include <optional>

// The general pasteboard (the desktop's clipboard) that copy and paste go through.
class Pasteboard {
public:
    // The production pasteboard of this desktop session.
    static Pasteboard& shared();

    virtual ~Pasteboard() = default;

    // Rises every time the pasteboard's content changes hands: each write here and each copy in
    // any application. Current at the moment of the call.
    virtual long changeCount() = 0;

    // The plain text and the HTML the pasteboard holds, if any.
    virtual std::optional<QString> text() = 0;
    virtual std::optional<QString> html() = 0;

    // Every format the pasteboard holds now, with its bytes.
    virtual PasteboardSnapshot snapshot() = 0;
    // Puts a snapshot back in all its formats; an empty snapshot leaves the pasteboard empty.
    virtual void restore(const PasteboardSnapshot& snapshot) = 0;

    // Each write replaces the whole content with one kind of data; false when the pasteboard
    // refused it.
    virtual bool writeText(const QString& text) = 0;
    virtual bool writeHtml(const QString& html) = 0;
    virtual bool writeImage(const QImage& image) = 0;

    // Whether another application has asked for what the last write put on the pasteboard. On
    // some desktops a paste fetches the data only after the paste key, so the data must stay
    // until then.
    virtual bool lastWriteWasRead() = 0;
};
