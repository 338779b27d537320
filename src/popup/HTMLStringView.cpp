#include "HTMLStringView.h"

#include "HtmlContentView.h"
#include "core/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

struct EngineModule {
    bool tried = false;
    MakeHtmlViewFunction make = nullptr;
};

EngineModule& engineModule()
{
    static EngineModule module;
    return module;
}

// Loaded once and never unloaded: the engine's threads and processes outlive any one view.
MakeHtmlViewFunction loadEngine()
{
    EngineModule& module = engineModule();
    if (module.tried) {
        return module.make;
    }
    module.tried = true;
    for (const QString& folder : {QCoreApplication::applicationDirPath(), QStringLiteral(QUORBELLE_MODULE_DIR)}) {
        const QString file = QDir(folder).filePath(QStringLiteral(HTML_VIEW_MODULE_FILE));
        if (!QFileInfo::exists(file)) {
            continue;
        }
        auto* library = new QLibrary(file, QCoreApplication::instance());
        module.make = reinterpret_cast<MakeHtmlViewFunction>(library->resolve(MAKE_HTML_VIEW_SYMBOL));
        if (!module.make) {
            QLOG(Logger::shared(), LogLevel::warning, "makeNSView(context:)",
                 QStringLiteral("The web engine module cannot be loaded: ") + library->errorString());
        }
        return module.make;
    }
    QLOG(Logger::shared(), LogLevel::warning, "makeNSView(context:)",
         QStringLiteral("No web engine module next to the application: HTML shows as text"));
    return nullptr;
}

} // namespace

HTMLStringView::HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_htmlContent(htmlContent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const MakeHtmlViewFunction make = loadEngine()) {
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
    return engineModule().make != nullptr;
}
