#pragma once

#include "PageHandOver.h"
#include "ui/HtmlContentView.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class PageBridge;

// The page of an HTML view: it loads the fixed page once and then refuses every navigation.
// A link the user clicks goes to `followLink`, which decides whether it opens.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> followLink, QObject* parent);

    bool isLoaded() const { return m_loaded; }
    void setLoaded() { m_loaded = true; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // A message of the page names what it refused, which can be a picture of megabytes: the log
    // gets its start.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    std::function<void(const QUrl&)> m_followLink;
    bool m_loaded = false;
};

// An HTML view on the web engine: the page's own world runs no script at all (scripts are off, a
// content policy admits none but ours, and the profile loads nothing from outside); the page's
// script and its bridge to the application live in an isolated world of ours.
class WebEngineHtmlView : public QWebEngineView, public HtmlContentView {
public:
    // `delivered` is called each time the page has received the newest content, `focusLeft` when
    // Tab or Shift+Tab moves on past the page's last or first link or button.
    WebEngineHtmlView(const HtmlContentHooks& hooks, std::function<void()> delivered,
                      std::function<void(bool next)> focusLeft);

    QWidget* widget() override { return this; }
    void setContent(const HtmlPageContent& content) override;
    std::optional<HtmlPageContent> pendingContent() const override;
    void evaluate(const QString& script, ScriptResult done) override;
    // The reader's selection as text and as markup, its pictures as they came in the content.
    void copySelection(std::function<void(const QString& text, const QString& html)> done);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void deliver();

    GuardedPage* m_page;
    PageBridge* m_bridge;
    PageHandOver m_handOver;
    std::function<void()> m_delivered;
    std::function<void(bool next)> m_focusLeft;
    // The content the page has, once the update on its way is in, and the one it is to show.
    HtmlPageContent m_shown;
    HtmlPageContent m_wanted;
    bool m_hasWanted = false;
    // An update is on its way into the page.
    bool m_injecting = false;
};
