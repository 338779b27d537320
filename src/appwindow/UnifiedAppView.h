#pragma once

#include "AppTab.h"
#include "AppWindowServices.h"
#include "AuthFlowModel.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppTabState;
class AuthContentView;
class AuthManager;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

// What the main window shows: the sign-in flow until sign-up is complete, then a sidebar of the
// four tabs beside the selected tab's page. The Permissions row carries a red dot while a
// permission is missing.
class UnifiedAppView : public QWidget {
    Q_OBJECT
public:
    UnifiedAppView(AppTabState& tabState, AuthManager& authManager, std::function<void()> onOnboardingComplete,
                   bool allPermissionsGranted, const AppWindowServices& services, AuthFlowTiming authTiming = {},
                   QWidget* parent = nullptr);

    bool allPermissionsGranted() const { return m_allPermissionsGranted; }

    // The sign-in flow while it is shown; null once sign-up is complete.
    AuthContentView* authView() const { return m_authView; }
    // The selected tab's page while the sidebar is shown.
    QWidget* page() const;
    QListWidget* sidebar() const { return m_sidebar; }

    // The window was closed: its page goes, with whatever it still plays or caches (the
    // tutorial's clips keep a media pipeline and its renderer running), and the next showing makes
    // the selected tab's page anew.
    void releasePage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateGate();
    void showTab(AppTab tab);
    QWidget* makePage(AppTab tab);
    void readPermissions();

    AppTabState& m_tabState;
    AuthManager& m_authManager;
    std::function<void()> m_onOnboardingComplete;
    bool m_allPermissionsGranted;
    AppWindowServices m_services;
    AuthFlowTiming m_authTiming;

    QStackedWidget* m_gate;
    QWidget* m_split;
    QListWidget* m_sidebar;
    QVBoxLayout* m_detail;
    AuthContentView* m_authView = nullptr;
    QWidget* m_page = nullptr;
    std::optional<AppTab> m_pageTab;
    std::optional<bool> m_gateShowsCompleted;
};
