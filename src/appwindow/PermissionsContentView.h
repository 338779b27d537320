#pragma once

#include "capture/Permission.h"
#include "platform/ShortcutText.h"

#include <QHash>
#include <QWidget>
#include <chrono>
#include <memory>

class AppTabState;
class NotificationCenter;
class PermissionItemView;
class QTimer;

// The Permissions tab: a card per permission, read once a second while the page is on screen
// and at once when the permission monitor reports a change, and "Continue to Onboarding" once
// both are granted.
class PermissionsContentView : public QWidget {
    Q_OBJECT
public:
    // `shortcutText` names the shortcuts the cards mention.
    PermissionsContentView(AppTabState& tabState, PermissionProbe& probe, NotificationCenter& notifications,
                           std::chrono::milliseconds pollInterval = std::chrono::seconds(1),
                           const ShortcutText& shortcutText = {}, QWidget* parent = nullptr);
    ~PermissionsContentView() override;

    void refreshPermissionsStatus();
    void startPermissionTimer();
    void stopPermissionTimer();

    bool isPolling() const { return m_permissionTimer != nullptr; }
    PermissionItemView* card(Permission permission) const;
    QWidget* continueGroup() const { return m_continueGroup; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    AppTabState& m_tabState;
    PermissionProbe& m_probe;
    std::chrono::milliseconds m_pollInterval;
    QHash<Permission, bool> m_permissionsStatus;
    std::unique_ptr<QTimer> m_permissionTimer;
    QList<PermissionItemView*> m_cards;
    QWidget* m_continueGroup;
};
