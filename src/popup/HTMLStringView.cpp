#include "HTMLStringView.h"

#include "HtmlContentView.h"
#include "core/DeferredModule.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

DeferredModule& engineModule()
{
    static DeferredModule module(QStringLiteral(HTML_VIEW_MODULE_FILE), MAKE_HTML_VIEW_SYMBOL,
                                 QStringLiteral("web engine"), QStringLiteral("HTML shows as text"));
    return module;
}

} // namespace

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_htmlContent(htmlContent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const auto make = engineModule().entryPoint<MakeHtmlViewFunction>()) {
        m_view = make(workspace);
        layout->addWidget(m_view->widget());
        m_view->setContent(htmlContent);
        return;
    }
    m_fallback = new QPlainTextEdit;
    m_fallback->setReadOnly(true);
    m_fallback->setPlainText(htmlContent);
    layout->addWidget(m_fallback);
}

HTMLStringView::~HTMLStringView() = default;

void HTMLStringView::setHtmlContent(const QString& htmlContent)
{
    m_htmlContent = htmlContent;
    if (m_view) {
        m_view->setContent(htmlContent);
    } else {
        m_fallback->setPlainText(htmlContent);
    }
}

bool HTMLStringView::isEngineLoaded()
{
    return engineModule().isLoaded();
}
