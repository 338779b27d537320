#include "WebEngineHtmlView.h"

#include "PageBridge.h"
#include "PictureShelf.h"
#include "SharedProfile.h"
#include "ui/HtmlPageUpdate.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QJsonDocument>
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

// One statement that hands `update` to the page and answers the error it met, if any. Compact JSON
// is a script expression whose strings are escaped.
QString injectionScript(const HtmlPageUpdate& update)
{
    return QStringLiteral("(function () { try { updateContent(") +
           QString::fromUtf8(QJsonDocument(update.toJson()).toJson(QJsonDocument::Compact)) +
           QStringLiteral("); return null; } catch (error) { return String(error); } })()");
}

// The reader's selection as text and as markup. The markup is put together in a document of its
// own, which loads and runs nothing.
const QString kSelectionScript = QStringLiteral(R"((() => {
    const selection = getSelection();
    const holder = document.implementation.createHTMLDocument('').body;
    for (let index = 0; index < selection.rangeCount; ++index) {
        holder.append(selection.getRangeAt(index).cloneContents());
    }
    return {text: selection.toString(), html: holder.innerHTML};
})())");

} // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> followLink, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_followLink(std::move(followLink))
{
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_loaded && isMainFrame && type != NavigationTypeLinkClicked) {
        // The fixed page itself.
        return true;
    }
    if (type == NavigationTypeLinkClicked) {
        m_followLink(url);
    }
    return false;
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType)
{
    return nullptr;
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source)
{
    constexpr qsizetype kLongest = 300;
    QWebEnginePage::javaScriptConsoleMessage(
        level, message.size() > kLongest ? message.first(kLongest) + QStringLiteral("…") : message, line, source);
}

WebEngineHtmlView::WebEngineHtmlView(const HtmlContentHooks& hooks, std::function<void()> delivered,
                                     std::function<void(bool next)> focusLeft)
    : m_page(new GuardedPage(
          SharedProfile::profile(),
          [this](const QUrl& url) {
              // The application checks and opens it like a link the page's script reports.
              m_bridge->receive(QStringLiteral("linkClickHandler"),
                                QVariantMap{{QStringLiteral("url"), url.toString()}});
          },
          this))
    , m_bridge(new PageBridge(hooks, this))
    , m_handOver(SharedProfile::pictures())
    , m_delivered(std::move(delivered))
    , m_focusLeft(std::move(focusLeft))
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

void WebEngineHtmlView::setContent(const HtmlPageContent& content)
{
    m_wanted = content;
    m_hasWanted = true;
    deliver();
}

std::optional<HtmlPageContent> WebEngineHtmlView::pendingContent() const
{
    return m_hasWanted ? std::optional(m_wanted) : std::nullopt;
}

void WebEngineHtmlView::deliver()
{
    if (!m_hasWanted || !m_page->isLoaded() || m_injecting) {
        return;
    }
    const QString script = injectionScript(m_handOver.handed(HtmlPageUpdate::between(m_shown, m_wanted)));
    m_shown = m_wanted;
    m_hasWanted = false;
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
                              if (!m_hasWanted && m_delivered) {
                                  m_delivered();
                              }
                              deliver();
                          });
}

void WebEngineHtmlView::evaluate(const QString& script, ScriptResult done)
{
    m_page->runJavaScript(script, kScriptWorld, std::move(done));
}

void WebEngineHtmlView::copySelection(std::function<void(const QString& text, const QString& html)> done)
{
    evaluate(kSelectionScript, [done = std::move(done)](const QVariant& value) {
        const QVariantMap selection = value.toMap();
        done(selection.value(QStringLiteral("text")).toString(),
             SharedProfile::pictures().withPicturesHeld(selection.value(QStringLiteral("html")).toString()));
    });
}

bool WebEngineHtmlView::focusNextPrevChild(bool next)
{
    // The engine hands the focus on here when Tab runs past the page's end. This window is held
    // by the application's, whose widgets are the ones to take it.
    m_focusLeft(next);
    return true;
}
