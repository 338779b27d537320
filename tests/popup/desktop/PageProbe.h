#pragma once

#include <QPoint>
#include <QVariant>
#include <chrono>
#include <optional>

// Reads an HTML view's page from the side of its own script, where the page's content can run
// nothing.
class HTMLStringView;

class PageProbe {
public:
    explicit PageProbe(HTMLStringView* view)
        : m_view(view)
    {
    }

    QVariant evaluate(const QString& script);
    // Runs the event loop until `script` answers true, for at most `limit`.
    bool waitFor(const QString& script, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // The content's text, once the page has its script.
    QString contentText()
    {
        return evaluate(QStringLiteral("document.getElementById('content').textContent")).toString();
    }
    // The middle of the first element that `selector` finds, on the screen, once the page has
    // drawn it there and it stays put: a click sent earlier may be dropped by the page or land
    // where the element was. None when it does not settle in time.
    QPoint screenCentreOf(const QString& selector);

private:
    // The middle of the element on the screen, when a point there hits it.
    std::optional<QPoint> hittableCentreOf(const QString& selector);

    HTMLStringView* m_view;
};
