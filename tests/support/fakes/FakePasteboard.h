#pragma once

#include "platform/Pasteboard.h"

// An in-memory pasteboard. Tests read `content` and play other applications with
// copyFromOtherApplication().
class FakePasteboard : public Pasteboard {
public:
    PasteboardSnapshot content;
    long count = 0;
    bool refuseWrites = false;
    // How many writes (text, HTML, image or restore) reached it.
    int writes = 0;
    // Whether the application behind the paste key has fetched the last write; true: it does so
    // at once, before anyone looks.
    bool lastWriteRead = true;
    // How often every format was read at once.
    int snapshots = 0;
    // The owner lists its formats and then stops answering: snapshots come back incomplete.
    bool ownerStopsAnswering = false;

    void copyFromOtherApplication(const PasteboardSnapshot& snapshot);
    QByteArray data(const QString& format) const;

    long changeCount() override { return count; }
    std::optional<QString> text() override;
    std::optional<QString> html() override;
    PasteboardSnapshot snapshot() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    bool writeText(const QString& text) override;
    bool writeHtmlWithText(const QString& html, const QString& text) override;
    bool writeImage(const QImage& image) override;
    bool lastWriteWasRead() override { return lastWriteRead; }
    // Reads happen when a test says so.
    void forgetEarlierReads() override {}
    // Whether the application behind the paste (of any window) is still asking for the last write.
    bool beingRead = false;
    bool lastWriteIsBeingReadBy(quint64, std::chrono::milliseconds) override { return beingRead; }

private:
    bool write(const QList<std::pair<QString, QByteArray>>& formats);
};
