/*
 * Forwards calls to the callbacks given to wire(); before that, showing answers false and
 * restoring does nothing.
 */
#include "RecordingIndicator.h"

void RecordingIndicator::wire(ShowSymbol showSymbol, RestoreIcon restoreIcon)
{
    m_showSymbol = std::move(showSymbol);
    m_restoreIcon = std::move(restoreIcon);
}

bool RecordingIndicator::showRecordingSymbol()
{
    return m_showSymbol && m_showSymbol();
}

void RecordingIndicator::restoreIcon()
{
    if (m_restoreIcon) {
        m_restoreIcon();
    }
}
