#pragma once

#include "CardButton.h"

#include "capture/Permission.h"
#include "platform/ShortcutText.h"

class QLabel;

// One permission's card on the Permissions tab: green with a check while granted, else "Enable"
// and why it is missing. A click always asks for the permission, granted or not.
class PermissionItemView : public CardButton {
    Q_OBJECT
public:
    PermissionItemView(Permission permission, bool refreshTrigger, PermissionProbe& probe,
                       const ShortcutText& shortcutText = {}, QWidget* parent = nullptr);

    static QString title(Permission permission);
    // Why the permission is needed, naming Magic Copy's and Magic Paste's keys as `shortcutText` has them.
    static QString description(Permission permission, const ShortcutText& shortcutText);

    Permission permission() const { return m_permission; }
    bool isGranted() const { return m_isGranted; }
    // The page's reading of this permission; a change makes the card read the grant itself.
    void setRefreshTrigger(bool refreshTrigger);
    void checkPermission();

    QLabel* enableLabel() const { return m_enable; }
    QLabel* reasonLabel() const { return m_reason; }

protected:
    QColor fill(bool hovered) const override;
    QColor outline(bool hovered) const override;

private:
    Permission m_permission;
    PermissionProbe& m_probe;
    bool m_refreshTrigger;
    bool m_isGranted = false;
    QLabel* m_check;
    QLabel* m_enable;
    QLabel* m_reason;
};
