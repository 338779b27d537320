/*
 * An event filter on the application restarts a single-shot timer at each key press, click or
 * wheel turn, and the release runs when the timer runs out. With 90 seconds, input at second 80
 * moves the release to second 170.
 */
#include "IdleMemoryRelease.h"

#include "platform/linux/FreedHeapPages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmapCache>

IdleMemoryRelease::IdleMemoryRelease(std::chrono::milliseconds quietWhile, std::function<void()> release,
                                     QObject* parent)
    : QObject(parent)
    , m_release(std::move(release))
{
    // Single-shot, so a quiet stretch brings one release; the next activity arms the timer again.
    m_countdown.setSingleShot(true);
    m_countdown.setInterval(quietWhile);
    connect(&m_countdown, &QTimer::timeout, this, &IdleMemoryRelease::release);
    QCoreApplication::instance()->installEventFilter(this);
    m_countdown.start();
}

IdleMemoryRelease::~IdleMemoryRelease()
{
    // The instance is null once the application object is gone.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

void IdleMemoryRelease::noteActivity()
{
    m_countdown.start();
}

void IdleMemoryRelease::releaseWhatIsRebuilt()
{
    QPixmapCache::clear();
    FreedHeapPages::giveBack();
}

bool IdleMemoryRelease::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Each input event reaches the filter once for every object it is offered to; restarting
        // a running timer is cheap.
        noteActivity();
        break;
    default:
        break;
    }
    // The base class returns false, so watched events still reach their targets.
    return QObject::eventFilter(watched, event);
}

void IdleMemoryRelease::release()
{
    m_release();
    Q_EMIT released();
}
