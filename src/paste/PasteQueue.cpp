/*
 * Keeps one entry per key in a sorted map and tells successive entries under a key apart by
 * number. A tracked entry waits as pending until its result fills it; an untracked one starts
 * ready. Callers that wait between looking up and removing pass the serial or request id they saw,
 * so that they can't remove a successor.
 */
#include "PasteQueue.h"

quint64 PasteQueue::track(const PasteKey& key, std::optional<RunningApplication> targetApp,
                          std::optional<quint64> targetWindow, std::optional<QString> hint)
{
    PasteData entry;
    entry.content = PasteContent::text(QString());
    entry.targetApp = std::move(targetApp);
    entry.targetWindow = targetWindow;
    entry.status = PasteStatus::pending;
    entry.hint = std::move(hint);
    entry.bundlePart = key.bundlePart;
    entry.titlePart = key.titlePart;
    entry.serial = ++m_lastSerial;
    // Stays the same when the entry is filled, unlike the serial.
    entry.requestId = ++m_lastRequestId;
    m_entries.insert(key.text(), entry);
    return *entry.requestId;
}

bool PasteQueue::fill(const QString& key, PasteContent content)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return false;
    }
    found->content = std::move(content);
    found->status = PasteStatus::ready;
    // A new result is a new entry for the paste action: one under way pastes what it was given.
    found->serial = ++m_lastSerial;
    // The earlier paste no longer owns this entry, so the new result can be pasted at once.
    found->inFlight = false;
    return true;
}

// Leaves the request id unset, so removePending() can't match this entry.
void PasteQueue::addUntracked(const PasteKey& key, PasteContent content, std::optional<RunningApplication> targetApp,
                              std::optional<QString> hint)
{
    PasteData entry;
    entry.content = std::move(content);
    entry.targetApp = std::move(targetApp);
    entry.status = PasteStatus::ready;
    entry.hint = std::move(hint);
    entry.bundlePart = key.bundlePart;
    entry.titlePart = key.titlePart;
    entry.serial = ++m_lastSerial;
    m_entries.insert(key.text(), entry);
}

bool PasteQueue::remove(const QString& key)
{
    return m_entries.remove(key) > 0;
}

bool PasteQueue::removePending(const QString& key, quint64 requestId)
{
    // A filled entry keeps its request id, so the ready check is what saves a result that has
    // already come.
    const PasteData* entry = find(key);
    if (!entry || entry->isReady() || entry->requestId != requestId) {
        return false;
    }
    return remove(key);
}

bool PasteQueue::removeIfSame(const QString& key, quint64 serial)
{
    const PasteData* entry = find(key);
    // After a fill has moved serial 4 to 5, a call with 4 removes nothing.
    return entry && entry->serial == serial && remove(key);
}

const PasteData* PasteQueue::find(const QString& key) const
{
    const auto found = m_entries.constFind(key);
    return found == m_entries.cend() ? nullptr : &found.value();
}

PasteData* PasteQueue::find(const QString& key)
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found.value();
}

QStringList PasteQueue::listOrder() const
{
    QStringList ready;
    QStringList pending;
    // The map runs in key order, so both groups come out sorted.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        (it->isReady() ? ready : pending).append(it.key());
    }
    return ready + pending;
}

std::optional<QString> PasteQueue::firstInKeyOrder() const
{
    return m_entries.isEmpty() ? std::nullopt : std::optional(m_entries.firstKey());
}

bool PasteQueue::isFirstReady() const
{
    // A pending first entry gives false even when later ones are ready.
    return !m_entries.isEmpty() && m_entries.first().isReady();
}
