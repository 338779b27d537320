/*
 * Runs one single-shot countdown that starts when no view is shown while the engine is in use, and
 * asks views and engine to let go when it runs out.
 */
#include "ui/HtmlEngineLifetime.h"

#include "core/RootOwned.h"

HtmlEngineLifetime::HtmlEngineLifetime(std::chrono::milliseconds quietWhile, QObject* parent)
    : QObject(parent)
{
    m_countdown.setSingleShot(true);
    m_countdown.setInterval(quietWhile);
    connect(&m_countdown, &QTimer::timeout, this, &HtmlEngineLifetime::release);
}

HtmlEngineLifetime& HtmlEngineLifetime::shared()
{
    return RootOwned<HtmlEngineLifetime>::shared();
}

void HtmlEngineLifetime::pageMade()
{
    m_engineInUse = true;
    // Another page made while the countdown runs does not put the release off.
    if (!m_countdown.isActive()) {
        countDownWhenNoneShown();
    }
}

void HtmlEngineLifetime::viewShown(const void* view)
{
    m_shown.insert(view);
    m_countdown.stop();
}

void HtmlEngineLifetime::viewHidden(const void* view)
{
    // False for a view that was not shown, so hiding one twice does not restart the countdown.
    if (m_shown.remove(view)) {
        countDownWhenNoneShown();
    }
}

void HtmlEngineLifetime::countDownWhenNoneShown()
{
    if (m_shown.isEmpty() && m_engineInUse) {
        m_countdown.start();
    }
}

void HtmlEngineLifetime::release()
{
    // Cleared before the signals, so a page made in response to them counts as in use again.
    m_engineInUse = false;
    Q_EMIT releaseViews();
    Q_EMIT releaseEngine();
}
