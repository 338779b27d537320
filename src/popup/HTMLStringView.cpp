/*
 * Shows an HTML fragment through a view made by a module loaded at run time, or as plain text when
 * the module gives no entry point. The constructor settles which of the two a widget uses, and
 * setContent then sends each new fragment down that same path. What the page reports comes back
 * through hooks to the coordinator.
 */
#include "HTMLStringView.h"

#include "HtmlContentView.h"
#include "core/DeferredModule.h"
#include "core/Logger.h"
#include "popup/HtmlPayload.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

DeferredModule& engineModule()
{
    // A function-local static is built on the first call and then kept, so the views and
    // isEngineLoaded share one module.
    static DeferredModule module(QStringLiteral(HTML_VIEW_MODULE_FILE), MAKE_HTML_VIEW_SYMBOL,
                                 QStringLiteral("web engine"), QStringLiteral("HTML shows as text"));
    return module;
}

} // namespace

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent)
    : HTMLStringView(htmlContent, workspace, Logger::shared(), {}, {}, parent)
{
}

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, Logger& logger,
                               AgentPasteHandler agentPaste, SelectionHandler onSelectionChange, QWidget* parent)
    : QWidget(parent)
    , m_htmlContent(htmlContent)
    , m_logger(logger)
    , m_coordinator(new HTMLStringViewCoordinator(workspace, logger, std::move(agentPaste),
                                                  std::move(onSelectionChange), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const auto make = engineModule().entryPoint<MakeHtmlViewFunction>()) {
        // The hooks hold the coordinator through QPointer, so a message or error that arrives
        // after its deletion is dropped instead of reaching a dead object.
        const HtmlContentHooks hooks{
            m_coordinator->handlerNames(),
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
        m_view = make(workspace, hooks);
        layout->addWidget(m_view->widget());
    } else {
        m_fallback = new QPlainTextEdit;
        m_fallback->setReadOnly(true);
        layout->addWidget(m_fallback);
    }
    // The first fill waits until the branch above has set m_view or m_fallback, because setContent
    // chooses between them.
    setContent(htmlContent);
}

HTMLStringView::~HTMLStringView() = default;

void HTMLStringView::setContent(const QString& htmlContent)
{
    m_htmlContent = htmlContent;
    if (m_view) {
        m_view->setContent(makePayload());
    } else {
        m_fallback->setPlainText(htmlContent);
    }
}

QString HTMLStringView::makePayload() const
{
    return makeHtmlPayload(m_htmlContent, m_logger);
}

std::optional<QString> HTMLStringView::pendingPayload() const
{
    return m_view ? m_view->pendingPayload() : std::nullopt;
}

QWidget* HTMLStringView::contentWidget() const
{
    if (!m_view) {
        return m_fallback;
    }
    QWidget* widget = m_view->widget();
    // Where the view hands its focus to an inner widget, that inner widget is the answer.
    return widget->focusProxy() ? widget->focusProxy() : widget;
}

bool HTMLStringView::isEngineLoaded()
{
    return engineModule().isLoaded();
}
