#pragma once

#include "ui/HTMLStringViewCoordinator.h"
#include "ui/HtmlContentView.h"
#include "ui/HtmlPageContent.h"

#include <QString>
#include <QWidget>
#include <optional>

class Logger;
class Workspace;

// Shows an HTML fragment (generated content, possibly shaped by what other applications show)
// inside a fixed page. The page runs none of the fragment's scripts and loads nothing from
// outside; a link never replaces the page: http, https and mailto links open in the user's
// browser through the workspace, anything else is dropped. The page reports the reader's
// selection and, where an agent paste handler is given, the transcript's "Paste to App" buttons.
// The page runs in the web engine's own process, started with the first view that is made; where
// it cannot be started, or ends under the page, the text a reader of the fragment sees is shown
// in its place, said so, with working "Paste to App" links. A view gives its page
// up when no HTML view has been shown for a while, and the engine's process ends; the view makes
// a new page, with its content, when it is shown again.
class HTMLStringView : public QWidget {
    Q_OBJECT
public:
    using AgentPasteHandler = HTMLStringViewCoordinator::AgentPasteHandler;
    using SelectionHandler = HTMLStringViewCoordinator::SelectionHandler;

    HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent = nullptr);
    HTMLStringView(const QString& htmlContent, Workspace& workspace, Logger& logger, AgentPasteHandler agentPaste,
                   SelectionHandler onSelectionChange, QWidget* parent = nullptr);
    ~HTMLStringView() override;

    QString htmlContent() const { return m_content.html(); }
    // Hands the fragment to the page; the page is never reloaded.
    void setContent(const QString& htmlContent);
    // The same for content in blocks: the page is given only the blocks that changed, so a stream
    // that grows the last block costs the page that block alone.
    void setContent(const HtmlPageContent& content);
    // What the page is given for the fragment: the fragment itself, or escaped text when it asks
    // for something from the network.
    QString makePayload();
    // The payload that the page has not received yet (it is still loading, or busy with the one
    // before).
    std::optional<QString> pendingPayload() const;

    // The widget that takes the keyboard: the page's, or the text shown in its place.
    QWidget* contentWidget() const;
    // Runs `script` beside the page's own script; its value, or an invalid one when no page
    // renders the fragment.
    void evaluate(const QString& script, HtmlContentView::ScriptResult done);

    // Whether the fragment is rendered by the web engine (rather than shown as text, or not at all
    // while the page is given up).
    bool isRendered() const { return m_view != nullptr; }
    // Whether the web engine's process runs for the views.
    static bool isEngineLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void makePage();
    void releasePage();
    void showAsText();
    void pageLost(const QString& why);
    // The content as the page is given it: each block's payload, made again only for a block
    // that changed.
    HtmlPageContent payloadContent();

    HtmlPageContent m_content;
    // The blocks the payloads were last made from, and those payloads.
    QStringList m_payloadSources;
    QStringList m_payloads;
    Logger& m_logger;
    HTMLStringViewCoordinator* m_coordinator;
    // Owned as a child widget; none while the page is given up.
    HtmlContentView* m_view = nullptr;
    class HtmlTextFallback* m_fallback = nullptr;
    // The text stands in for a page whose process ended: the next show makes a page again.
    bool m_pageLost = false;
};
