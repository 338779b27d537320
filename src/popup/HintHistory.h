#pragma once

#include <QString>
#include <QStringList>

// The questions asked in the popup during this run, oldest first. Kept in memory only and never
// shortened, so the arrow keys reach every earlier question of the session, across threads.
class HintHistory {
public:
    const QStringList& entries() const { return m_entries; }

    // Adds a begun turn's question, unless it is empty or repeats the newest entry exactly.
    void record(const QString& query);

private:
    QStringList m_entries;
};
