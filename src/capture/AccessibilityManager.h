#pragma once

#include "AccessibilityInfo.h"

#include "core/Logger.h"
#include "platform/Accessibility.h"
#include "platform/RunningApplication.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QFuture>
#include <QSet>
#include <QVariantList>
#include <chrono>
#include <optional>

// Reads what the front application shows beyond its window: the focused text field, text area or
// combo box, and a known browser's page address. It only reads; whatever cannot be read is left out.
// Reads run away from the caller's thread and take at most about half a second: what could not be
// read by then is left out too.
class AccessibilityManager {
public:
    using Read = QFuture<std::optional<AccessibilityInfo>>;

    // The time one read may take, whatever the application does meanwhile: a user waits for it.
    static constexpr std::chrono::milliseconds kReadLimit{500};

    AccessibilityManager(Accessibility& accessibility, Logger& logger);

    // Starts reading; the read's result is nothing when the application has no identifier or no
    // focused window can be read. It ends within about kReadLimit.
    Read getAccessibilityInfo(const RunningApplication& application);
    // What a read ended with; `dropped` when it was dropped unfinished (the reader went away).
    template <typename Result> static QCoro::Task<Result> result(QFuture<Result> read, Result dropped = Result())
    {
        // Awaited as a future without a result, which a dropped read may well be. Named, not a
        // temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QFuture<void> finished(read);
        co_await finished;
        co_return read.resultCount() > 0 ? read.result() : dropped;
    }

    // Whether other applications can be read; when not, asks the desktop to allow it.
    bool ensureAccessibilityPermissions();

    // The diagnostic walk stops after this many elements: each one costs requests to the application.
    static constexpr int kDiagnosticWalkBudget = 500;
    // And after this long, so that a large tree answered slowly (a word processor's menus) leaves
    // the read its time for what it returns.
    static constexpr std::chrono::milliseconds kDiagnosticWalkTime{100};

private:
    struct Walk {
        QSet<QString> visited;
        int budget = kDiagnosticWalkBudget;
        QDeadlineTimer deadline{kDiagnosticWalkTime};
    };

    std::optional<AccessibilityInfo> readAccessibilityInfo(const RunningApplication& application);
    AccessibleElementPtr getFocusedWindow(const AccessibleElementPtr& app);
    void traverseAccessibilityTree(const RunningApplication& application, const AccessibleElementPtr& window);
    void traverseElement(const AccessibleElementPtr& element, int depth, Walk& walk);
    std::optional<QVariantMap> getFocusedTextAreaInfo(const RunningApplication& application,
                                                      const AccessibleElementPtr& app);
    QVariantMap getDefaultBrowserInfo(const AccessibleElementPtr& window, const QString& browserName);
    QVariantMap getBrowserURLInfo(const AccessibleElementPtr& window, const QString& browserName);
    AccessibleElementPtr findElement(const QString& role, const AccessibleElementPtr& element);
    std::optional<QVariantList> getTabsInfo(const AccessibleElementPtr& window);
    std::optional<QVariantMap> getTabInfo(const AccessibleElementPtr& tab);

    Accessibility& m_accessibility;
    Logger& m_logger;
};
