#include "popup/HintHistory.h"

HintHistory& HintHistory::shared()
{
    static HintHistory history;
    return history;
}

void HintHistory::record(const QString& query)
{
    if (query.isEmpty() || (!m_entries.isEmpty() && m_entries.last() == query)) {
        return;
    }
    m_entries.append(query);
}
