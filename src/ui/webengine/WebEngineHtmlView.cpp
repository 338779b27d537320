#include "WebEngineHtmlView.h"

#include "PageBridge.h"
#include "SharedProfile.h"
#include "platform/Workspace.h"
#include "ui/TranscriptEscaping.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <algorithm>

namespace {

// The fragment's own world gets nothing: the page's functions and its bridge live here.
constexpr quint32 kScriptWorld = QWebEngineScript::ApplicationWorld;

QString resourceText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A little smaller than the desktop's text, and never below 11 px.
QString smallFontSize()
{
    const int size = std::max(11, QFontInfo(QApplication::font()).pixelSize() - 1);
    return QString::number(double(size), 'f', 1) + QStringLiteral("px");
}

const QUrl kTemplateUrl(QStringLiteral("qrc:/popup/transcript.html"));

QString htmlTemplate()
{
    static const QString page = resourceText(QStringLiteral(":/popup/transcript.html"))
                                    .replace(QLatin1String("@SMALL_FONT_SIZE@"), smallFontSize());
    return page;
}

QString pageScript()
{
    static const QString script = resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                                  resourceText(QStringLiteral(":/popup/transcript.js"));
    return script;
}

// One statement that hands `payload` to the page and answers the error it met, if any.
QString injectionScript(const QString& payload)
{
    return QStringLiteral("(function () { try { setContent('") + escapeForJavaScript(payload) +
           QStringLiteral("'); return null; } catch (error) { return String(error); } })()");
}

} // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, Workspace& workspace, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_workspace(workspace)
{
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_loaded && isMainFrame && type != NavigationTypeLinkClicked) {
        // The fixed page itself.
        return true;
    }
    if (type == NavigationTypeLinkClicked) {
        // The workspace opens http, https and mailto only.
        m_workspace.openUrl(url);
    }
    return false;
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType)
{
    return nullptr;
}

WebEngineHtmlView::WebEngineHtmlView(Workspace& workspace, const HtmlContentHooks& hooks)
    : m_page(new GuardedPage(SharedProfile::forNewPage(), workspace, this))
    , m_bridge(new PageBridge(hooks, this))
{
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    QWebEngineScript script;
    script.setName(QStringLiteral("transcript"));
    script.setSourceCode(pageScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kScriptWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);

    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_page->setWebChannel(channel, kScriptWorld);

    // The panel's own background shows through.
    m_page->setBackgroundColor(Qt::transparent);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_page->setLoaded();
        deliver();
    });
    m_page->setHtml(htmlTemplate(), kTemplateUrl);
}

WebEngineHtmlView::~WebEngineHtmlView()
{
    // The page goes with its parent view, before any later release of the profile.
    SharedProfile::pageGone();
}

void WebEngineHtmlView::setContent(const QString& payload)
{
    m_pendingPayload = payload;
    deliver();
}

void WebEngineHtmlView::deliver()
{
    if (!m_pendingPayload || !m_page->isLoaded() || m_injecting) {
        return;
    }
    const QString script = injectionScript(*m_pendingPayload);
    m_pendingPayload.reset();
    m_injecting = true;
    // A stream of updates never queues up behind the page: what arrives while this one is handed
    // over waits, and only the newest follows.
    m_page->runJavaScript(script, kScriptWorld,
                          [this, alive = QPointer<WebEngineHtmlView>(this)](const QVariant& error) {
                              if (!alive) {
                                  return;
                              }
                              m_injecting = false;
                              if (!error.isNull() && error.isValid()) {
                                  m_bridge->injectionFailed(error.toString());
                              }
                              deliver();
                          });
}

namespace QtWebEngineCore {
// The engine's own start-up, exported by its library though not in its public headers: it makes
// the GL context that the engine shares with the toolkit, when there is none yet.
Q_DECL_IMPORT void initialize();
} // namespace QtWebEngineCore

extern "C" Q_DECL_EXPORT HtmlContentView* quorbelle_make_html_view(Workspace& workspace, const HtmlContentHooks& hooks)
{
    // Asked for before the application object exists (Qt::AA_ShareOpenGLContexts), that context
    // would be made in every run, loading the GL driver (some 60 MB resident with Mesa's software
    // renderer) although most runs never show HTML. It is made with the first view instead; the
    // engine then warns once that it was loaded by a plugin.
    static const bool initialized = (QtWebEngineCore::initialize(), true);
    Q_UNUSED(initialized);
    return new WebEngineHtmlView(workspace, hooks);
}

extern "C" Q_DECL_EXPORT bool quorbelle_release_html_engine()
{
    return SharedProfile::release();
}
