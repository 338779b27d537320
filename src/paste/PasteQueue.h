#pragma once

#include "PasteData.h"
#include "PasteKey.h"

#include <QMap>
#include <QStringList>

// The queued results by key. Keys sort by plain string comparison, which gives the two orders
// the list and the shortcut use.
class PasteQueue {
public:
    // Stores a pending entry under the key, replacing whatever was there, ready or not; gives the
    // request's id.
    quint64 track(const PasteKey& key, std::optional<RunningApplication> targetApp, std::optional<quint64> targetWindow,
                  std::optional<QString> hint);
    // Makes the entry under the key ready with this content; false when there is none.
    bool fill(const QString& key, PasteContent content);
    // Stores a ready entry for a result that no request was tracked for.
    void addUntracked(const PasteKey& key, PasteContent content, std::optional<RunningApplication> targetApp,
                      std::optional<QString> hint);

    // False when nothing was under the key.
    bool remove(const QString& key);
    // Removes the entry only while it is still the pending one of that request.
    bool removePending(const QString& key, quint64 requestId);
    // Removes the entry only while it is still the one with that serial.
    bool removeIfSame(const QString& key, quint64 serial);

    const PasteData* find(const QString& key) const;
    PasteData* find(const QString& key);
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    // Ready entries first, then pending ones, each group by key.
    QStringList listOrder() const;
    // The key that sorts first, whatever its status; absent for an empty queue.
    std::optional<QString> firstInKeyOrder() const;
    // Whether the shortcut has something to paste: the entry that sorts first is ready.
    bool isFirstReady() const;

private:
    QMap<QString, PasteData> m_entries;
    quint64 m_lastSerial = 0;
    quint64 m_lastRequestId = 0;
};
