#pragma once

#include "X11SelectionReader.h"
#include "platform/Pasteboard.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <memory>

class QClipboard;
class QMimeData;
class QSocketNotifier;
class X11Connection;

// The CLIPBOARD selection. Our writes go through the toolkit's clipboard; what other applications
// own is read on a connection of our own with a deadline, as the toolkit would wait seconds for an
// owner that stopped answering. The change count follows the
// selection's new owners, which the XFIXES extension reports on a connection of our own, so a
// copy in any application counts as soon as the server has seen it.
class X11Pasteboard : public QObject, public Pasteboard, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11Pasteboard();
    ~X11Pasteboard() override;

    long changeCount() override;
    std::optional<QString> text() override;
    std::optional<QString> html() override;
    PasteboardSnapshot snapshot() override;
    QFuture<PasteboardSnapshot> snapshotInBackground() override;
    void restore(const PasteboardSnapshot& snapshot) override;
    bool writeText(const QString& text) override;
    bool writeHtmlWithText(const QString& html, const QString& text) override;
    bool writeImage(const QImage& image) override;
    bool lastWriteWasRead() override { return m_lastWriteRead && *m_lastWriteRead; }
    void forgetEarlierReads() override;
    bool lastWriteIsBeingReadBy(quint64 window, std::chrono::milliseconds quiet) override;

private:
    // Notes every request for the clipboard while it holds a write of ours; the toolkit answers it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    PasteboardSnapshot ownSnapshot();
    bool watchOwnerChanges();
    void readOwnerChanges();
    // Data for a write of ours, which notes when another application fetches it.
    std::unique_ptr<QMimeData> servedData();
    bool write(std::unique_ptr<QMimeData> data);

    QClipboard* m_clipboard;
    // Reads what other applications own, each read bounded in time.
    X11SelectionReader m_reader;
    std::unique_ptr<X11Connection> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint8 m_ownerChangeEvent = 0;
    long m_changeCount = 0;
    // Set by the data of the last write when another application fetches it.
    std::shared_ptr<bool> m_lastWriteRead;
    // When each client of the X server last asked for it, formats included, since it was written
    // or since forgetEarlierReads().
    QHash<quint32, QElapsedTimer> m_lastRequests;
};
