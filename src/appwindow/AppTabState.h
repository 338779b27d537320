#pragma once

#include "AppTab.h"

#include <QObject>

// The tab the main window's sidebar marks and its detail area shows. Owned by the window, handed
// to the app view and to the pages that switch tabs. Lives in memory only: every run starts on
// About.
class AppTabState : public QObject {
    Q_OBJECT
public:
    AppTab selectedTab() const { return m_selectedTab; }
    // Every write announces itself, also one that keeps the tab.
    void setSelectedTab(AppTab tab);

Q_SIGNALS:
    void selectedTabChanged(AppTab tab);

private:
    AppTab m_selectedTab = AppTab::about;
};
