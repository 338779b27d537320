/*
 * Keeps an HTML fragment on show through one of two child views: a page hosted by the engine's
 * process, or a text view when that process cannot start or ends. setContent() stores the fragment
 * in m_content and passes it on, to the page by way of payloadContent() and to the text view as it
 * is. Page messages, paste links and selections reach the coordinator. Since m_content outlives
 * both views, showEvent() can make a new page and fill it again.
 */
#include "HTMLStringView.h"

#include "core/Logger.h"
#include "ui/HostedHtmlView.h"
#include "ui/HtmlEngineLifetime.h"
#include "ui/HtmlHostProcess.h"
#include "ui/HtmlPayload.h"
#include "ui/HtmlTextFallback.h"

#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent)
    : HTMLStringView(htmlContent, workspace, Logger::shared(), {}, {}, parent)
{
}

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, Logger& logger,
                               AgentPasteHandler agentPaste, SelectionHandler onSelectionChange, QWidget* parent)
    : QWidget(parent)
    , m_content(HtmlPageContent::of(htmlContent))
    , m_logger(logger)
    , m_coordinator(
          new HTMLStringViewCoordinator(workspace, logger, std::move(agentPaste), std::move(onSelectionChange), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist by now, because makePage() adds its view to it. The content follows,
    // once there is a view to receive it.
    makePage();
    setContent(htmlContent);
    connect(&HtmlEngineLifetime::shared(), &HtmlEngineLifetime::releaseViews, this, &HTMLStringView::releasePage);
}

HTMLStringView::~HTMLStringView()
{
    // Needed besides hideEvent(): once the base destructor runs, a hide no longer reaches this
    // class's override, and the shared object would not be told that this view is gone.
    HtmlEngineLifetime::shared().viewHidden(this);
}

void HTMLStringView::makePage()
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    if (!host.start()) {
        showAsText();
        return;
    }
    // The QPointers turn null when the coordinator is destroyed, so a message that comes late from
    // the page is dropped.
    const HtmlContentHooks hooks{m_coordinator->handlerNames(),
                                 [coordinator = QPointer(m_coordinator)](const QString& name, const QVariant& body) {
                                     if (coordinator) {
                                         coordinator->didReceive(name, body);
                                     }
                                 },
                                 [coordinator = QPointer(m_coordinator)](const QString& error) {
                                     if (coordinator) {
                                         coordinator->injectionFailed(error);
                                     }
                                 }};
    m_view = new HostedHtmlView(host, hooks, [this](const QString& why) { pageLost(why); });
    layout()->addWidget(m_view->widget());
    HtmlEngineLifetime::shared().pageMade();
}

// Does nothing while the text view is shown. Afterwards content is only stored, and the null
// m_view makes the next showEvent() build a page.
void HTMLStringView::releasePage()
{
    if (m_view) {
        delete m_view->widget();
        m_view = nullptr;
    }
}

void HTMLStringView::showAsText()
{
    HtmlTextFallback::PasteTurn pasteTurn;
    // Without this handler pasteTurn stays empty, so the text view is given no paste action.
    if (m_coordinator->handlerNames().contains(QStringLiteral("agentPasteHandler"))) {
        // The same road as the page's buttons take.
        pasteTurn = [coordinator = m_coordinator](int turnIndex) {
            coordinator->didReceive(QStringLiteral("agentPasteHandler"),
                                    QVariantMap{{QStringLiteral("turnIndex"), turnIndex}});
        };
    }
    const auto selectionChanged = [coordinator = m_coordinator](const QString& text) {
        coordinator->didReceive(QStringLiteral("selectionHandler"), text);
    };
    m_fallback = new HtmlTextFallback(std::move(pasteTurn), selectionChanged);
    m_fallback->setContent(m_content);
    layout()->addWidget(m_fallback);
}

void HTMLStringView::pageLost(const QString& why)
{
    QLOG(m_logger, LogLevel::warning, "pageLost()", why + QStringLiteral(": HTML shows as text"));
    // This runs inside a callback from the view itself, so the widget must live until control is
    // back in the event loop.
    m_view->widget()->deleteLater();
    m_view = nullptr;
    showAsText();
    // Tells showEvent() to discard the text view and try a page again. Text shown because the host
    // did not start leaves this false and stays for later shows.
    m_pageLost = true;
}

void HTMLStringView::showEvent(QShowEvent* event)
{
    if (m_pageLost) {
        // The host ended under the page: a new one is started for it.
        delete m_fallback;
        m_fallback = nullptr;
        m_pageLost = false;
    }
    if (!m_view && !m_fallback) {
        makePage();
        setContent(m_content);
    }
    HtmlEngineLifetime::shared().viewShown(this);
    QWidget::showEvent(event);
}

void HTMLStringView::hideEvent(QHideEvent* event)
{
    HtmlEngineLifetime::shared().viewHidden(this);
    QWidget::hideEvent(event);
}

void HTMLStringView::setContent(const QString& htmlContent)
{
    setContent(HtmlPageContent::of(htmlContent));
}

void HTMLStringView::setContent(const HtmlPageContent& content)
{
    // Stored before a view is chosen, so content set while there is neither page nor text waits
    // here for the next show.
    m_content = content;
    if (m_view) {
        m_view->setContent(payloadContent());
    } else if (m_fallback) {
        m_fallback->setContent(m_content);
    }
}

QString HTMLStringView::makePayload()
{
    return payloadContent().html();
}

// Compares blocks by position. After [A, B], the content [A, C] reuses A's payload and makes only
// C's; a block inserted at the front shifts the others, so they are made again unless equal to
// their predecessor at that place.
HtmlPageContent HTMLStringView::payloadContent()
{
    QStringList payloads;
    payloads.reserve(m_content.blocks.size());
    for (qsizetype index = 0; index < m_content.blocks.size(); ++index) {
        const QString& block = m_content.blocks.at(index);
        const bool unchanged = index < m_payloadSources.size() && m_payloadSources.at(index) == block;
        payloads.append(unchanged ? m_payloads.at(index) : makeHtmlPayload(block, m_logger));
    }
    // Replaced together, so both lists keep the same length and the index check against the
    // sources also covers m_payloads.
    m_payloadSources = m_content.blocks;
    m_payloads = payloads;
    return {payloads};
}

std::optional<QString> HTMLStringView::pendingPayload() const
{
    if (!m_view) {
        return std::nullopt;
    }
    const std::optional<HtmlPageContent> pending = m_view->pendingContent();
    return pending ? std::optional(pending->html()) : std::nullopt;
}

QWidget* HTMLStringView::contentWidget() const
{
    if (m_view) {
        return m_view->widget();
    }
    return m_fallback ? m_fallback->textView() : nullptr;
}

void HTMLStringView::evaluate(const QString& script, HtmlContentView::ScriptResult done)
{
    if (m_view) {
        m_view->evaluate(script, std::move(done));
    } else {
        // With no page, `done` is called before evaluate() returns, so a caller must be ready for
        // its result at once.
        done(QVariant());
    }
}

bool HTMLStringView::isEngineLoaded()
{
    return HtmlHostProcess::shared().isRunning();
}
