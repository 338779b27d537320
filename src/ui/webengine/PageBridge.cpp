/*
 * Forwards page messages and injection errors to the hooks, testing each first, so an unset hook
 * drops its message silently.
 */
#include "PageBridge.h"

PageBridge::PageBridge(HtmlContentHooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

void PageBridge::receive(const QString& name, const QVariant& body)
{
    if (m_hooks.receive) {
        m_hooks.receive(name, body);
    }
}

void PageBridge::injectionFailed(const QString& error)
{
    if (m_hooks.injectionFailed) {
        m_hooks.injectionFailed(error);
    }
}
