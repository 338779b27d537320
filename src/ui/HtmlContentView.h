#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;
class Workspace;

// What a view reports back from its page, fixed when the view is made.
struct HtmlContentHooks {
    // The script messages the page may post; the page sends no other.
    QStringList handlerNames;
    // One message, on the main thread, after the page's event has been handled.
    std::function<void(const QString& name, const QVariant& body)> receive;
    // Handing content to the page failed.
    std::function<void(const QString& error)> injectionFailed;
};

// A web view showing HTML fragments inside a fixed page, made by the web engine module
// (webengine/). Links open through the workspace; nothing else leaves the page.
class HtmlContentView {
public:
    virtual ~HtmlContentView() = default;
    // The view's widget; deleting it deletes the view (it is owned like any child widget).
    virtual QWidget* widget() = 0;
    // Replaces the page's content; the page keeps following the end while the reader is there.
    // Content handed over while the page loads, or while an earlier one is being handed over,
    // waits; only the newest waiting one reaches the page.
    virtual void setContent(const QString& payload) = 0;
    // The content handed over that the page has not received yet.
    virtual std::optional<QString> pendingPayload() const = 0;
};

// The module's entry point: a new view, owned by the caller through its widget.
#define HTML_VIEW_MODULE_FILE "quorbelle-webengine-html.so"
#define MAKE_HTML_VIEW_SYMBOL "quorbelle_make_html_view"
using MakeHtmlViewFunction = HtmlContentView* (*)(Workspace& workspace, const HtmlContentHooks& hooks);
// Lets the engine's profile go once no view is left, which ends its page processes; the next view
// makes a new one. Whether it went (it stays while a view is left).
#define RELEASE_HTML_ENGINE_SYMBOL "quorbelle_release_html_engine"
using ReleaseHtmlEngineFunction = bool (*)();
