#pragma once

#include "ui/HtmlContentView.h"

#include <QWebEnginePage>
#include <QWebEngineView>

class PageBridge;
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

// An HTML view on the web engine: the page's own world runs no script at all (scripts are off, a
// content policy admits none but ours, and the profile loads nothing from outside); the page's
// script and its bridge to the application live in an isolated world of ours.
class WebEngineHtmlView : public QWebEngineView, public HtmlContentView {
public:
    WebEngineHtmlView(Workspace& workspace, const HtmlContentHooks& hooks);
    ~WebEngineHtmlView() override;

    QWidget* widget() override { return this; }
    void setContent(const QString& payload) override;
    std::optional<QString> pendingPayload() const override { return m_pendingPayload; }

private:
    void deliver();

    GuardedPage* m_page;
    PageBridge* m_bridge;
    std::optional<QString> m_pendingPayload;
    // A payload is on its way into the page.
    bool m_injecting = false;
};
