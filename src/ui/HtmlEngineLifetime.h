#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>
#include <chrono>

// Decides when the web engine behind the HTML views may go. Its pages and profile are kept while
// any view is on screen and for a quiet while after the last one was hidden, so that a popup
// opened again soon shows its page at once; after that the views give up their pages and the
// engine its profile, which ends the pages' processes. The next view that is shown makes them
// again.
class HtmlEngineLifetime : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuietWhile = std::chrono::seconds(60);

    explicit HtmlEngineLifetime(std::chrono::milliseconds quietWhile = kQuietWhile, QObject* parent = nullptr);
    // The one every HTML view of the application reports to.
    static HtmlEngineLifetime& shared();

    // A view made a page: the engine is in use, even before the view is shown.
    void pageMade();
    void viewShown(const void* view);
    // The view is off screen, hidden or destroyed.
    void viewHidden(const void* view);

    bool isCountingDown() const { return m_countdown.isActive(); }
    void setQuietWhile(std::chrono::milliseconds quietWhile) { m_countdown.setInterval(quietWhile); }

Q_SIGNALS:
    // Emitted one after the other once the quiet while is over: first every view drops its page,
    // then the engine drops the profile those pages belonged to.
    void releaseViews();
    void releaseEngine();

private:
    void countDownWhenNoneShown();
    void release();

    QSet<const void*> m_shown;
    // A page exists that no release has taken yet.
    bool m_engineInUse = false;
    QTimer m_countdown;
};
