/*
 * Stores the tab before announcing it, so a slot that asks for selectedTab() gets the new one.
 */
#include "AppTabState.h"

void AppTabState::setSelectedTab(AppTab tab)
{
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged(tab);
}
