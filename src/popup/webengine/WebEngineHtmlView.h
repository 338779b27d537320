#pragma once

#include "popup/HtmlContentView.h"

#include <QWebEnginePage>
#include <QWebEngineView>

class Workspace;

// The page of an HTML view: it loads the fixed page once and then refuses every navigation.
// A link the user clicks goes to the workspace, which opens only http, https and mailto.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, Workspace& workspace, QObject* parent);

    bool isLoaded() const { return m_loaded; }
    void setLoaded() { m_loaded = true; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    Workspace& m_workspace;
    bool m_loaded = false;
};

// An HTML view on the web engine: the page's own world runs no script at all (a content policy
// refuses scripts, remote loads and frames, and scripts are off); the page's one function runs in
// an isolated world of ours.
class WebEngineHtmlView : public QWebEngineView, public HtmlContentView {
public:
    explicit WebEngineHtmlView(Workspace& workspace);

    QWidget* widget() override { return this; }
    void setContent(const QString& html) override;

private:
    void deliver();

    GuardedPage* m_page;
    // The content handed over while the page was still loading.
    std::optional<QString> m_pendingPayload;
};
