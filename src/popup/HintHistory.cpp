/*
 * Collects asked questions; A, A, B, A is kept as A, B, A.
 */
#include "popup/HintHistory.h"

void HintHistory::record(const QString& query)
{
    if (query.isEmpty() || (!m_entries.isEmpty() && m_entries.last() == query)) {
        return;
    }
    m_entries.append(query);
}
