#include "HTMLStringView.h"

#include "HtmlContentView.h"
#include "core/DeferredModule.h"
#include "core/Logger.h"
#include "ui/HtmlEngineLifetime.h"
#include "ui/HtmlPayload.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

DeferredModule& engineModule()
{
    static DeferredModule module(QStringLiteral(HTML_VIEW_MODULE_FILE), MAKE_HTML_VIEW_SYMBOL,
                                 QStringLiteral("web engine"), QStringLiteral("HTML shows as text"));
    return module;
}

// The module's view maker, loading the module with the first view; the module then lets its
// profile go whenever the views have let go of their pages.
MakeHtmlViewFunction htmlViewMaker()
{
    static const MakeHtmlViewFunction make = [] {
        DeferredModule& module = engineModule();
        const auto made = module.entryPoint<MakeHtmlViewFunction>();
        if (const auto release = module.function<ReleaseHtmlEngineFunction>(RELEASE_HTML_ENGINE_SYMBOL)) {
            QObject::connect(&HtmlEngineLifetime::shared(), &HtmlEngineLifetime::releaseEngine, [release] {
                if (release()) {
                    QLOG(Logger::shared(), LogLevel::debug, "releaseEngine()",
                         QStringLiteral("Web engine pages released: no HTML view was shown for a while"));
                }
            });
        }
        return made;
    }();
    return make;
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
    , m_workspace(workspace)
    , m_logger(logger)
    , m_coordinator(
          new HTMLStringViewCoordinator(workspace, logger, std::move(agentPaste), std::move(onSelectionChange), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    makePage();
    setContent(htmlContent);
    connect(&HtmlEngineLifetime::shared(), &HtmlEngineLifetime::releaseViews, this, &HTMLStringView::releasePage);
}

HTMLStringView::~HTMLStringView()
{
    HtmlEngineLifetime::shared().viewHidden(this);
}

void HTMLStringView::makePage()
{
    const auto make = htmlViewMaker();
    if (!make) {
        m_fallback = new QPlainTextEdit;
        m_fallback->setReadOnly(true);
        layout()->addWidget(m_fallback);
        return;
    }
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
    m_view = make(m_workspace, hooks);
    layout()->addWidget(m_view->widget());
    HtmlEngineLifetime::shared().pageMade();
}

void HTMLStringView::releasePage()
{
    if (m_view) {
        delete m_view->widget();
        m_view = nullptr;
    }
}

void HTMLStringView::showEvent(QShowEvent* event)
{
    if (!m_view && !m_fallback) {
        makePage();
        setContent(m_htmlContent);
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
    m_htmlContent = htmlContent;
    if (m_view) {
        m_view->setContent(makePayload());
    } else if (m_fallback) {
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
    return widget->focusProxy() ? widget->focusProxy() : widget;
}

bool HTMLStringView::isEngineLoaded()
{
    return engineModule().isLoaded();
}
