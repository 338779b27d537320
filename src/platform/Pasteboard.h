#pragma once

#include "HtmlReadableText.h"
#include "PasteboardSnapshot.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

// The general pasteboard (the desktop's clipboard) that copy and paste go through.
class Pasteboard {
public:
    // The production pasteboard of this desktop session.
    static Pasteboard& shared();

    virtual ~Pasteboard() = default;

    // Rises every time the pasteboard's content changes hands: each write here and each copy in
    // any application. Current at the moment of the call.
    virtual long changeCount() = 0;

    // How long reading the whole content of another application may take: an owner that stops
    // answering must not hold the caller for long.
    static constexpr std::chrono::milliseconds kSnapshotLimit{400};

    // The plain text and the HTML the pasteboard holds, if any (each read within kSnapshotLimit).
    virtual std::optional<QString> text() = 0;
    virtual std::optional<QString> html() = 0;

    // Every format the pasteboard holds now, with its bytes. Reading from another application
    // takes at most kSnapshotLimit in all; what it did not hand over by then makes the snapshot
    // incomplete.
    virtual PasteboardSnapshot snapshot() = 0;
    // How long reading the whole content in the background may take: contents of several
    // megabytes from an owner on a busy machine take seconds to come over.
    static constexpr std::chrono::milliseconds kBackgroundSnapshotLimit{15000};
    // What snapshot() gives, read off the main thread within kBackgroundSnapshotLimit, so that
    // large contents can be read whole. It starts reading at once.
    virtual QFuture<PasteboardSnapshot> snapshotInBackground() { return QtFuture::makeReadyFuture(snapshot()); }

    // Puts a snapshot back in all its formats; an empty snapshot leaves the pasteboard empty. An
    // incomplete snapshot changes nothing.
    virtual void restore(const PasteboardSnapshot& snapshot) = 0;

    // Each write replaces the whole content; false when the pasteboard refused it. HTML goes with
    // a plain text, for the fields and terminals that take only that: its readable text
    // (htmlReadableText()), or the one given where the writer knows better what a reader sees.
    virtual bool writeText(const QString& text) = 0;
    bool writeHtml(const QString& html) { return writeHtmlWithText(html, htmlReadableText(html)); }
    virtual bool writeHtmlWithText(const QString& html, const QString& text) = 0;
    virtual bool writeImage(const QImage& image) = 0;

    // Whether another application has asked for what the last write put on the pasteboard. On
    // some desktops a paste fetches the data only after the paste key, so the data must stay
    // until then.
    virtual bool lastWriteWasRead() = 0;
    // From now on lastWriteWasRead() counts only fetches made after this call: a clipboard manager
    // that fetches every new content at once must not pass for the application behind a paste.
    virtual void forgetEarlierReads() = 0;
    // Whether the application of `window` asked for the last write (its list of formats or its
    // data) within `quiet`, since forgetEarlierReads(). A paste in some browsers asks dozens of
    // times before it inserts anything, each ask a round trip through us, so on a busy machine it
    // can take seconds; every ask shows it is still under way. Other readers (a clipboard manager,
    // a tool that polls) do not count.
    virtual bool lastWriteIsBeingReadBy(quint64 window, std::chrono::milliseconds quiet) = 0;

    // A paste whose restore is still due: the user's contents from before it, and the change
    // count right after its write.
    struct PendingRestore {
        PasteboardSnapshot userContents;
        long writtenChangeCount = -1;
    };
    // Set by whoever pasted, cleared when its restore is done or given up.
    void setPendingRestore(std::optional<PendingRestore> pending) { m_pendingRestore = std::move(pending); }

    // What belongs to the user now: snapshot(), unless a paste of ours is still on the
    // pasteboard with its restore due; then the contents that restore will bring back. A copy made
    // during that time must put these back, or the user's own contents are lost.
    PasteboardSnapshot userSnapshot()
    {
        if (m_pendingRestore && changeCount() == m_pendingRestore->writtenChangeCount) {
            return m_pendingRestore->userContents;
        }
        return snapshot();
    }

private:
    std::optional<PendingRestore> m_pendingRestore;
};
