/*
 * Turns the first request of a burst into one queued call on the context's thread, while an atomic
 * flag makes requests return false until that call starts.
 */
#include "MenuRebuildCoalescer.h"

MenuRebuildCoalescer::MenuRebuildCoalescer(QObject* context, std::function<void()> rebuild)
    : m_context(context)
    , m_rebuild(std::move(rebuild))
{
}

bool MenuRebuildCoalescer::request(std::function<void()> completed)
{
    // Setting and testing in one step lets only one of two threads asking at the same moment queue
    // the rebuild.
    if (m_isUpdatingMenu.exchange(true)) {
        return false;
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, completed = std::move(completed)] {
            m_isUpdatingMenu.store(false);
            m_rebuild();
            if (completed) {
                completed();
            }
        },
        Qt::QueuedConnection);
    return true;
}
