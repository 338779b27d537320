/*
 * Shows HTML in a Qt WebEngine view that loads one fixed page and from then on only replaces the
 * content of one element in it. The constructor prepares settings, script and load handler before
 * it starts the load. setContent stores the HTML and deliver passes it to the page's script, at
 * once if the page is loaded, otherwise when the load finishes. GuardedPage stands between the
 * page and any navigation and hands clicked links to the workspace.
 */
#include "WebEngineHtmlView.h"

#include "platform/Workspace.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// The fragment's own world gets nothing: the page's functions live here.
constexpr quint32 kScriptWorld = QWebEngineScript::ApplicationWorld;

// One profile for every view, kept in memory only.
QWebEngineProfile* sharedProfile()
{
    // Made at the first call and owned by the application object, so that object must exist by
    // then. The profile has to outlive the pages that use it.
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QCoreApplication::instance());
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        made->setSpellCheckEnabled(false);
        return made;
    }();
    return profile;
}

// A little smaller than the desktop's text, and never below 11 px.
QString smallFontSize()
{
    // QFontInfo gives a pixel size even for a font set in points. A 15 px font gives 14.0px; a 10
    // px font would give 9 and is raised to 11.0px.
    const int size = std::max(11, QFontInfo(QApplication::font()).pixelSize() - 1);
    return QString::number(double(size), 'f', 1) + QStringLiteral("px");
}

QString htmlTemplate()
{
    // Built once, so a later change of the desktop's font does not reach views made afterwards.
    static const QString page = [] {
        const QString small = smallFontSize();
        // The single arg call fills both %1 marks. The percent sign in 100% is left alone because
        // no digit follows it; one followed by a digit would be taken for a mark.
        return QStringLiteral(
                   "<!doctype html><html><head><meta charset=\"utf-8\">"
                   "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                   "style-src 'unsafe-inline'; img-src data:; font-src data:; form-action 'none'; "
                   "base-uri 'none'\">"
                   "<style>"
                   "body{font-family:sans-serif;margin:0;padding:0;font-size:%1;color:#000}"
                   "table{border-collapse:collapse;width:100%;font-family:sans-serif;font-size:12px;margin:4px 0}"
                   "th,td{border:1px solid #ccc;padding:6px 8px;text-align:left}"
                   "th{background-color:#f5f5f5;font-weight:500}"
                   "tr:nth-child(even){background-color:#fafafa}"
                   ".content-wrapper{border-radius:6px;padding:8px;margin-bottom:6px;box-shadow:none}"
                   ".content-label{display:inline-block;text-align:left;font-size:%1;color:#666;margin-left:-8px;"
                   "margin-right:-8px;margin-bottom:4px;padding:4px 6px;border:1px solid #e0e0e0;border-radius:6px;"
                   "box-shadow:none}"
                   "img{max-width:100%;height:auto}"
                   "pre{white-space:pre-wrap;word-wrap:break-word}"
                   ".agent-paste-suggestion-content{max-height:150px;overflow-y:auto;background-color:transparent;"
                   "border:none;padding:8px;border-radius:3px;margin-top:5px;font-size:0.9em;color:#525252}"
                   ".agent-suggestion-label{font-size:0.9em;color:#000}"
                   "a.custom-link{color:#4C9BF0}"
                   "@media (prefers-color-scheme: dark){body{color:#fff}table,th,td{border-color:#444}"
                   "th{background-color:#333}tr:nth-child(even){background-color:#242424}"
                   ".content-label{color:#999;border:1px solid #5C5E65}"
                   ".agent-paste-suggestion-content{border:none;color:#fff}.agent-suggestion-label{color:#fff}}"
                   "</style></head><body><div id=\"content\"></div></body></html>")
            .arg(small);
    }();
    return page;
}

// Runs in our isolated world. Targets are dropped so that a link never asks for a new window.
const char* const kPageScript = R"JS(
var autoScroll = true;
window.addEventListener('scroll', function () {
    autoScroll = window.innerHeight + window.scrollY >= document.body.scrollHeight - 4;
});
function setContent(html) {
    var follow = autoScroll;
    var content = document.getElementById('content');
    content.innerHTML = html;
    content.querySelectorAll('[target]').forEach(function (element) { element.removeAttribute('target'); });
    if (follow) {
        window.scrollTo(0, document.body.scrollHeight);
    }
}
)JS";

} // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, Workspace& workspace, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_workspace(workspace)
{
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // setHtml arrives here as a navigation too, so refusing it would leave the view blank. Once
    // setLoaded has run, this way is closed.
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

// No page is given, so a request for a new window comes to nothing. The script removes target
// attributes so that such links reach acceptNavigationRequest instead.
QWebEnginePage* GuardedPage::createWindow(WebWindowType)
{
    return nullptr;
}

WebEngineHtmlView::WebEngineHtmlView(Workspace& workspace)
    : m_page(new GuardedPage(sharedProfile(), workspace, this))
{
    QWebEngineSettings* settings = m_page->settings();
    // This stops scripts in the page's main world only; deliver relies on the application world
    // still running them.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    QWebEngineScript script;
    script.setName(QStringLiteral("setContent"));
    script.setSourceCode(QString::fromUtf8(kPageScript));
    // Early enough that the script's setContent exists when loadFinished calls deliver. Its
    // autoScroll lives as long as the document: a view within 4 px of the bottom follows new
    // content, one scrolled further up is not moved.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kScriptWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);

    // The panel's own background shows through.
    m_page->setBackgroundColor(Qt::transparent);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_page->setLoaded();
        deliver();
    });
    // Comes last, because the script and the load handler must be in place before the load begins.
    m_page->setHtml(htmlTemplate());
}

void WebEngineHtmlView::setContent(const QString& html)
{
    // Content that arrives during the load replaces what was waiting: after A and then B, only B
    // is shown.
    m_pendingPayload = html;
    if (m_page->isLoaded()) {
        deliver();
    }
}

void WebEngineHtmlView::deliver()
{
    if (!m_pendingPayload) {
        return;
    }
    // As a JSON string: the content cannot end the call it is passed to.
    const QString argument = QString::fromUtf8(QJsonDocument(QJsonArray{*m_pendingPayload}).toJson(QJsonDocument::Compact));
    m_pendingPayload.reset();
    // The array is there because a JSON document has an array or object at its root. Content a"b
    // becomes setContent(["a\"b"][0]). A %1 inside the content stays as it is, since arg does not
    // scan what it inserts.
    m_page->runJavaScript(QStringLiteral("setContent(%1[0]);").arg(argument), kScriptWorld);
}

// C linkage keeps the exported name unmangled, so it can be looked up by name at run time. The
// view is made without a parent and no pointer to it is kept here, so it is the caller's to own.
extern "C" Q_DECL_EXPORT HtmlContentView* quorbelle_make_html_view(Workspace& workspace)
{
    return new WebEngineHtmlView(workspace);
}
