#pragma once

#include "X11FocusedFieldWatch.h"
#include "X11TextInsertionWatch.h"
#include "platform/Accessibility.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

// Other applications' trees through the AT-SPI accessibility bus (libatspi). "Trusted" means the
// bus is switched on, which makes toolkits publish their trees. libatspi keeps one connection and
// its caches for the process without locks, so everything of it happens on the reading thread,
// the bus's messages included.
class X11Accessibility : public Accessibility {
public:
    X11Accessibility();
    ~X11Accessibility() override;
    X11Accessibility(const X11Accessibility&) = delete;
    X11Accessibility& operator=(const X11Accessibility&) = delete;

    AccessibleElementPtr applicationElement(qint64 processIdentifier) override;
    bool isTrusted() override;
    bool requestTrust() override;
    InsertionWatch watchTextInsertions() override;
    TextInsertions textInsertions(qint64 processIdentifier) override;
    FocusWatch watchFocusedField(qint64 processIdentifier, std::function<void()> left) override;

protected:
    void post(std::function<void()> job, QDeadlineTimer deadline) override;

private:
    void connectToBus();
    void endWatch();

    QThread m_thread;
    // Lives on the reading thread: the jobs are queued to it.
    QObject* m_reader;
    std::atomic<bool> m_connected = false;
    X11TextInsertionWatch m_insertions;
    // Used on the reading thread only.
    X11FocusedFieldWatch m_focusedFields;
    std::atomic<quint64> m_focusWatches = 0;
    // The watches handed out that still live; the listener is registered while there is one.
    QMutex m_watchesMutex;
    int m_watches = 0;
};
