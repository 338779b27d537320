/*
 * Filters the events of a widget tree: watch installs the filter on each widget present at
 * construction, and ChildAdded events extend it to later ones. Ctrl+C is claimed at
 * ShortcutOverride, then runs the callback at KeyPress and goes no further.
 */
#include "popup/KeyInterceptor.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

KeyInterceptor::KeyInterceptor(QWidget* watched, std::function<void()> onCommandC)
    : QObject(watched)
    , m_onCommandC(std::move(onCommandC))
{
    watch(watched);
}

bool KeyInterceptor::isCommandC(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::ControlModifier) && event.key() == Qt::Key_C;
}

void KeyInterceptor::watch(QObject* object)
{
    // The interceptor is itself a child of the watched widget, so this test also keeps it from
    // filtering itself.
    if (!object->isWidgetType()) {
        return;
    }
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        watch(child);
    }
}

bool KeyInterceptor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The page makes its widgets when it is first shown.
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::ShortcutOverride:
        // Claimed, so that the key comes here rather than going to the page's own copy.
        if (isCommandC(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (isCommandC(*static_cast<QKeyEvent*>(event))) {
            if (m_onCommandC) {
                m_onCommandC();
            }
            // Swallowed even when no callback is set.
            return true;
        }
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}
