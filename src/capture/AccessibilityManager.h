#pragma once

#include "AccessibilityInfo.h"

#include "core/Logger.h"
#include "platform/Accessibility.h"
#include "platform/RunningApplication.h"

#include <QSet>
#include <QVariantList>
#include <optional>

// Reads what the front application shows beyond its window: the focused text field, text area or
// combo box, and a known browser's page address. It only reads; whatever cannot be read is left out.
class AccessibilityManager {
public:
    AccessibilityManager(Accessibility& accessibility, Logger& logger);

    // Nothing when the application has no identifier or no focused window can be read.
    std::optional<AccessibilityInfo> getAccessibilityInfo(const RunningApplication& application);

    // Whether other applications can be read; when not, asks the desktop to allow it.
    bool ensureAccessibilityPermissions();

    // The diagnostic walk stops after this many elements: each one costs requests to the application.
    static constexpr int kDiagnosticWalkBudget = 500;

private:
    struct Walk {
        QSet<QString> visited;
        int budget = kDiagnosticWalkBudget;
    };

    AccessibleElementPtr getFocusedWindow(const RunningApplication& application);
    void traverseAccessibilityTree(const RunningApplication& application, const AccessibleElementPtr& window);
    void traverseElement(const AccessibleElementPtr& element, int depth, Walk& walk);
    std::optional<QVariantMap> getFocusedTextAreaInfo(const RunningApplication& application);
    QVariantMap getDefaultBrowserInfo(const AccessibleElementPtr& window, const QString& browserName);
    QVariantMap getBrowserURLInfo(const AccessibleElementPtr& window, const QString& browserName);
    AccessibleElementPtr findElement(const QString& role, const AccessibleElementPtr& element);
    std::optional<QVariantList> getTabsInfo(const AccessibleElementPtr& window);
    std::optional<QVariantMap> getTabInfo(const AccessibleElementPtr& tab);

    Accessibility& m_accessibility;
    Logger& m_logger;
};
