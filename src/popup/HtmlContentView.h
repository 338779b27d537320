#pragma once

#include <QString>

class QWidget;
class Workspace;

// A web view showing HTML fragments inside a fixed page, made by the web engine module
// (webengine/). Links open through the workspace; nothing else leaves the page.
class HtmlContentView {
public:
    virtual ~HtmlContentView() = default;
    // The view's widget; deleting it deletes the view (it is owned like any child widget).
    virtual QWidget* widget() = 0;
    // Replaces the page's content; the page keeps following the end while the reader is there.
    virtual void setContent(const QString& html) = 0;
};

// The module's entry point: a new view, owned by the caller through its widget.
#define HTML_VIEW_MODULE_FILE "quorbelle-webengine-html.so"
#define MAKE_HTML_VIEW_SYMBOL "quorbelle_make_html_view"
using MakeHtmlViewFunction = HtmlContentView* (*)(Workspace& workspace);
