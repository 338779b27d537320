#pragma once

#include "ui/HtmlPageContent.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

// What a view reports back from its page, fixed when the view is made.
struct HtmlContentHooks {
    // The script messages the page may post; the page sends no other.
    QStringList handlerNames;
    // One message, on the main thread, after the page's event has been handled. A link the user
    // follows arrives as a "linkClickHandler" message too.
    std::function<void(const QString& name, const QVariant& body)> receive;
    // Handing content to the page failed.
    std::function<void(const QString& error)> injectionFailed;
};

// A web view showing HTML fragments inside a fixed page. Nothing leaves the page but the
// messages its hooks get.
class HtmlContentView {
public:
    using ScriptResult = std::function<void(const QVariant& value)>;

    virtual ~HtmlContentView() = default;
    // The view's widget; deleting it deletes the view (it is owned like any child widget).
    virtual QWidget* widget() = 0;
    // Replaces the page's content; the page is given only what changed, and keeps following the
    // end while the reader is there. Content handed over while the page loads, or while an
    // earlier one is being handed over, waits; only the newest waiting one reaches the page.
    virtual void setContent(const HtmlPageContent& content) = 0;
    // The content handed over that the page has not received yet.
    virtual std::optional<HtmlPageContent> pendingContent() const = 0;
    // Runs `script` beside the page's own script and answers its value (invalid when the page
    // is gone before it answered).
    virtual void evaluate(const QString& script, ScriptResult done) = 0;
};
