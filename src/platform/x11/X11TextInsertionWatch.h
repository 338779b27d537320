#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QMutex>
#include <QString>

typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiStateSet AtspiStateSet;

// Follows the "text inserted" events of every application on the accessibility bus while started,
// and keeps, per process, how many came into text that keys can reach and the text of the latest.
// It listens from the accessibility reading thread, whose event loop hands it the events; any
// thread may ask what came.
class X11TextInsertionWatch {
public:
    X11TextInsertionWatch() = default;
    // Registers the listener, which makes the applications send their insertions; on the reading
    // thread. stop() takes it back, so they stop sending them; what came is kept.
    void start();
    void stop();
    bool isListening() const { return m_listening; }
    ~X11TextInsertionWatch();
    X11TextInsertionWatch(const X11TextInsertionWatch&) = delete;
    X11TextInsertionWatch& operator=(const X11TextInsertionWatch&) = delete;

    Accessibility::TextInsertions of(qint64 processIdentifier) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_byProcess.value(processIdentifier);
    }

    // Whether an insertion into an element of `states` went into text that keys can reach. A set
    // that could not be read (the library then answers with "defunct" alone) counts as reached.
    static bool takesKeys(AtspiStateSet* states);

private:
    static void onEvent(AtspiEvent* event, void* watch);
    void take(AtspiEvent* event);
    qint64 processOf(AtspiEvent* event);
    static bool isTypedInto(AtspiEvent* event);

    AtspiEventListener* m_listener = nullptr;
    bool m_listening = false;
    mutable QMutex m_mutex;
    QHash<qint64, Accessibility::TextInsertions> m_byProcess;
    // The process behind each bus name seen, asked of the bus once.
    QHash<QString, qint64> m_processes;
};
