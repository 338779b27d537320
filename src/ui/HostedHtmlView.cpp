/*
 * Drives a page in another process by messages: requests go out through m_host under m_id, and the
 * host's reports come back through handle. Construction registers the view and asks for a page;
 * the report that it is made brings a window id, which embed puts into the layout. setContent
 * stores what is wanted, sendContent sends the difference from the last content sent, and the
 * delivered report frees the way for the next. After hostLost no content or script is sent, and
 * open script calls are answered with an invalid value.
 */
#include "ui/HostedHtmlView.h"

#include "ui/HtmlHostProcess.h"
#include "ui/HtmlHostProtocol.h"
#include "ui/HtmlPageUpdate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWindow>

using namespace HtmlHostProtocol;

HostedHtmlView::HostedHtmlView(HtmlHostProcess& host, const HtmlContentHooks& hooks, HostLost hostLost, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_id(host.add(this))
    , m_hooks(hooks)
    , m_hostLost(std::move(hostLost))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The initialiser list has already registered the view, so the answer can find it. The last
    // argument marks the request as awaited: the host process's watchdog runs until answers
    // arrive.
    m_host.send(m_id, kMake, {{kHandlers, QJsonArray::fromStringList(m_hooks.handlerNames)}}, true);
}

HostedHtmlView::~HostedHtmlView()
{
    // Sent while the id is still registered; remove then drops the id, so later reports find no
    // view, and forgets the answers still awaited for it.
    m_host.send(m_id, kClose);
    m_host.remove(m_id);
}

void HostedHtmlView::setContent(const HtmlPageContent& content)
{
    // Overwrites a content that is still waiting: with A on its way and B, then C set, B is never
    // sent and the next update goes from A to C.
    m_wanted = content;
    m_wantedSent = false;
    sendContent();
}

std::optional<HtmlPageContent> HostedHtmlView::pendingContent() const
{
    // Having been sent is not enough: until the delivered report clears m_onItsWay, the page may
    // not have the content. A new view starts with nothing unsent and nothing on its way, so it
    // has none pending.
    if (!m_wantedSent || m_onItsWay) {
        return m_wanted;
    }
    return std::nullopt;
}

void HostedHtmlView::sendContent()
{
    if (m_onItsWay || m_wantedSent || m_lost) {
        return;
    }
    // Compares with the last content sent, so m_sent may change only after this line. The host has
    // confirmed that content by now, since nothing is sent while one is on its way.
    const HtmlPageUpdate update = HtmlPageUpdate::between(m_sent, m_wanted);
    m_sent = m_wanted;
    m_wantedSent = true;
    // Set before sending: a refused send reaches hostLost before it returns, and pendingContent
    // then still answers with this content.
    m_onItsWay = true;
    m_host.send(m_id, kContent, {{kPayload, update.toJson()}, {kSequence, ++m_sequence}}, true);
}

void HostedHtmlView::evaluate(const QString& script, ScriptResult done)
{
    if (m_lost) {
        done(QVariant());
        return;
    }
    const qint64 call = ++m_nextCall;
    // Stored before the request goes out, so that a send which loses the host still finds the
    // callback and answers it.
    m_calls.insert(call, std::move(done));
    m_host.send(m_id, kEvaluate, {{kScript, script}, {kCall, call}});
}

void HostedHtmlView::handle(const QJsonObject& message)
{
    const QString what = message.value(kDid).toString();
    if (what == kMade) {
        embed(WId(message.value(kWindow).toString().toULongLong()));
    } else if (what == kDelivered) {
        // A report naming an older content is ignored. On a match, sendContent sends what
        // setContent stored meanwhile, or returns if there is nothing.
        if (message.value(kSequence).toInteger() == m_sequence) {
            m_onItsWay = false;
            sendContent();
        }
    } else if (what == kEvaluated) {
        answerCalls(message);
    } else if (what == kMessage) {
        if (m_hooks.receive) {
            m_hooks.receive(message.value(kName).toString(), message.value(kBody).toVariant());
        }
    } else if (what == kInjectionFailed) {
        if (m_hooks.injectionFailed) {
            m_hooks.injectionFailed(message.value(kError).toString());
        }
    } else if (what == kCopied) {
        putOnClipboard(message);
    } else if (what == kFocusLeft) {
        focusNextPrevChild(message.value(kNext).toBool());
    } else if (what == kPressed) {
        // The click went to the host's window, not through this one.
        activateWindow();
        setFocus(Qt::MouseFocusReason);
    }
}

void HostedHtmlView::hostLost(const QString& why)
{
    // Set first because a callback below may call evaluate again, which is then answered at once.
    // The calls are moved out of m_calls so that the loop runs over a list no callback can change.
    m_lost = true;
    const QHash<qint64, ScriptResult> calls = std::exchange(m_calls, {});
    for (const ScriptResult& done : calls) {
        done(QVariant());
    }
    m_hostLost(why);
}

void HostedHtmlView::embed(WId window)
{
    QWindow* hosted = QWindow::fromWinId(window);
    // The container takes ownership of the foreign window object and is itself a child of this
    // widget.
    QWidget* container = QWidget::createWindowContainer(hosted, this);
    // Keys reach the page through this widget; the container never holds the focus.
    container->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(container);
}

void HostedHtmlView::answerCalls(const QJsonObject& message)
{
    // Taking the callback out means it runs at most once; an unknown call number yields an empty
    // function, which tests false.
    if (const ScriptResult done = m_calls.take(message.value(kCall).toInteger())) {
        done(message.value(kValue).toVariant());
    }
}

bool HostedHtmlView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The page's copy, as in a browser, before any shortcut of the window.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // Accepting the override makes Qt deliver the keys as an ordinary KeyPress, handled
            // below, instead of triggering a shortcut.
            event->accept();
            return true;
        }
        return QWidget::event(event);
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // Tab too: it moves through the page's links and buttons, as it does in a browser.
        sendKey(*static_cast<QKeyEvent*>(event));
        // QWidget::event is skipped because it would move the focus on Tab itself; the focus moves
        // on when the host reports that it left the page.
        return true;
    case QEvent::KeyRelease:
        sendKey(*static_cast<QKeyEvent*>(event));
        return true;
    default:
        return QWidget::event(event);
    }
}

void HostedHtmlView::showEvent(QShowEvent* event)
{
    // A page shown must come from a host that still answers; one that does not is replaced.
    m_host.send(m_id, kPing, {}, true);
    // Enters the view for the host process's repeated pings, which stop once no view is shown.
    m_host.setShown(m_id, true);
    QWidget::showEvent(event);
}

void HostedHtmlView::hideEvent(QHideEvent* event)
{
    m_host.setShown(m_id, false);
    QWidget::hideEvent(event);
}

void HostedHtmlView::sendKey(const QKeyEvent& key)
{
    m_host.send(m_id, kKey,
                {{kPress, key.type() == QEvent::KeyPress},
                 {kKeyCode, key.key()},
                 {kModifiers, int(key.modifiers())},
                 {kText, key.text()},
                 {kScanCode, qint64(key.nativeScanCode())},
                 {kVirtualKey, qint64(key.nativeVirtualKey())},
                 {kNativeModifiers, qint64(key.nativeModifiers())},
                 {kAutoRepeat, key.isAutoRepeat()}});
}

void HostedHtmlView::copySelection()
{
    if (!m_lost) {
        m_host.send(m_id, kCopy);
    }
}

void HostedHtmlView::putOnClipboard(const QJsonObject& selection)
{
    // Put there by this process rather than by the page's: what the engine's process put on the
    // clipboard would be gone when that process ends.
    const QString text = selection.value(kText).toString();
    if (text.isEmpty()) {
        return;
    }
    // The clipboard takes ownership of this object. It carries both forms, so a paste can use rich
    // or plain text.
    auto* copied = new QMimeData;
    copied->setText(text);
    copied->setHtml(selection.value(kHtml).toString());
    QGuiApplication::clipboard()->setMimeData(copied);
}

void HostedHtmlView::focusInEvent(QFocusEvent* event)
{
    m_host.send(m_id, kFocus, {{kIn, true}, {kReason, int(event->reason())}});
    QWidget::focusInEvent(event);
}

void HostedHtmlView::focusOutEvent(QFocusEvent* event)
{
    m_host.send(m_id, kFocus, {{kIn, false}});
    QWidget::focusOutEvent(event);
}
