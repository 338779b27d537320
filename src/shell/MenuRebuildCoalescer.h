#pragma once

#include <QObject>
#include <atomic>
#include <functional>

// Folds a burst of menu-rebuild requests, from any thread, into one rebuild on the context's
// (main) thread. The claim is released before the rebuild runs, so a change that arrives during
// the rebuild gets a rebuild of its own instead of being lost.
class MenuRebuildCoalescer {
public:
    MenuRebuildCoalescer(QObject* context, std::function<void()> rebuild);

    // Queues a rebuild unless one is already claimed; false when this request was dropped.
    // `completed` runs after the rebuild this request claimed.
    bool request(std::function<void()> completed = {});

    bool isUpdatingMenu() const { return m_isUpdatingMenu.load(); }

private:
    QObject* m_context;
    std::function<void()> m_rebuild;
    std::atomic<bool> m_isUpdatingMenu{false};
};
