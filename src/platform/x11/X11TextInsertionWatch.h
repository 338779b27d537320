#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QString>

typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// Follows the "text inserted" events of every application on the accessibility bus and keeps, per
// process, how many came and the text of the latest. The events arrive on the main thread, through
// the main loop that libatspi shares with the toolkit.
class X11TextInsertionWatch {
public:
    X11TextInsertionWatch();
    ~X11TextInsertionWatch();
    X11TextInsertionWatch(const X11TextInsertionWatch&) = delete;
    X11TextInsertionWatch& operator=(const X11TextInsertionWatch&) = delete;

    Accessibility::TextInsertions of(qint64 processIdentifier) const { return m_byProcess.value(processIdentifier); }

private:
    static void onEvent(AtspiEvent* event, void* watch);
    void take(AtspiEvent* event);
    qint64 processOf(AtspiEvent* event);

    AtspiEventListener* m_listener = nullptr;
    QHash<qint64, Accessibility::TextInsertions> m_byProcess;
    // The process behind each bus name seen, asked of the bus once.
    QHash<QString, qint64> m_processes;
};
