#include "HtmlHost.h"

#include "WebEngineHtmlView.h"
#include "ui/HtmlHostProtocol.h"
#include "ui/HtmlPageUpdate.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QKeyEvent>
#include <cstdio>
#include <memory>
#include <xcb/xcb.h>

using namespace HtmlHostProtocol;

namespace {

// Far off every screen until the application takes the window in.
constexpr QPoint kOffScreen(-10000, -10000);

// The display hands a key to the window under the pointer when it lies inside the focused one:
// the application's window, which holds this one. Keys are to reach the application first (its
// shortcuts, then the page through the channel), so this window takes none and they go on up.
void leaveKeysToTheParent(WId window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, xcb_window_t(window)),
                                        nullptr),
        &std::free);
    if (!attributes) {
        return;
    }
    const uint32_t mask =
        attributes->your_event_mask & ~uint32_t(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    xcb_change_window_attributes(connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace

HtmlHost::HtmlHost(QIODevice* channel, QObject* parent)
    : QObject(parent)
    , m_channel(channel)
{
    connect(&m_channel, &HtmlHostChannel::received, this, &HtmlHost::handle);
    connect(&m_channel, &HtmlHostChannel::unreadable, this, [](const QString& reason) {
        std::fprintf(stderr, "quorbelle-html-host: a request was dropped: %s\n", qPrintable(reason));
    });
    qApp->installEventFilter(this);
}

HtmlHost::~HtmlHost()
{
    // The pages go before the profile they belong to.
    qDeleteAll(m_views);
}

void HtmlHost::handle(const QJsonObject& message)
{
    const QString what = message.value(kDo).toString();
    const int id = message.value(kView).toInt();
    if (what == kPing) {
        tell(kPong, id);
        return;
    }
    if (what == kMake) {
        make(id, message);
        return;
    }
    WebEngineHtmlView* view = m_views.value(id);
    if (!view) {
        // A view closed while this was on its way, or a request that names none.
        return;
    }
    if (what == kClose) {
        close(id);
    } else if (what == kContent) {
        setContent(id, view, message);
    } else if (what == kEvaluate) {
        evaluate(id, view, message);
    } else if (what == kKey) {
        sendKey(view, message);
    } else if (what == kCopy) {
        view->copySelection([this, id](const QString& text, const QString& html) {
            tell(kCopied, id, {{kText, text}, {kHtml, html}});
        });
    } else if (what == kFocus) {
        setFocus(view, message.value(kIn).toBool(), Qt::FocusReason(message.value(kReason).toInt()));
    }
}

void HtmlHost::make(int id, const QJsonObject& message)
{
    if (m_views.contains(id)) {
        return;
    }
    QStringList handlerNames;
    for (const QJsonValue& name : message.value(kHandlers).toArray()) {
        handlerNames.append(name.toString());
    }
    const HtmlContentHooks hooks{handlerNames,
                                 [this, id](const QString& name, const QVariant& body) {
                                     tell(kMessage, id, {{kName, name}, {kBody, QJsonValue::fromVariant(body)}});
                                 },
                                 [this, id](const QString& error) {
                                     tell(kInjectionFailed, id, {{kError, error}});
                                 }};
    auto* view = new WebEngineHtmlView(
        hooks,
        [this, id] {
            tell(kDelivered, id, {{kSequence, m_sequences.value(id)}});
        },
        [this, id](bool next) {
            tell(kFocusLeft, id, {{kNext, next}});
        });
    // The window manager never sees it: the application's window holds it.
    view->setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    view->move(kOffScreen);
    view->show();
    leaveKeysToTheParent(view->winId());
    m_views.insert(id, view);
    tell(kMade, id, {{kWindow, QString::number(view->winId())}});
}

void HtmlHost::close(int id)
{
    m_sequences.remove(id);
    m_contents.remove(id);
    delete m_views.take(id);
}

void HtmlHost::setContent(int id, WebEngineHtmlView* view, const QJsonObject& message)
{
    m_sequences.insert(id, message.value(kSequence).toInteger());
    HtmlPageContent& content = m_contents[id];
    HtmlPageUpdate::fromJson(message.value(kPayload).toObject()).applyTo(content);
    view->setContent(content);
}

void HtmlHost::evaluate(int id, WebEngineHtmlView* view, const QJsonObject& message)
{
    const QJsonValue call = message.value(kCall);
    view->evaluate(message.value(kScript).toString(), [this, id, call](const QVariant& value) {
        tell(kEvaluated, id, {{kCall, call}, {kValue, QJsonValue::fromVariant(value)}});
    });
}

void HtmlHost::sendKey(WebEngineHtmlView* view, const QJsonObject& message)
{
    QKeyEvent key(message.value(kPress).toBool() ? QEvent::KeyPress : QEvent::KeyRelease,
                  message.value(kKeyCode).toInt(), Qt::KeyboardModifiers(message.value(kModifiers).toInt()),
                  quint32(message.value(kScanCode).toInteger()), quint32(message.value(kVirtualKey).toInteger()),
                  quint32(message.value(kNativeModifiers).toInteger()), message.value(kText).toString(),
                  message.value(kAutoRepeat).toBool());
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    QApplication::sendEvent(target, &key);
}

void HtmlHost::setFocus(WebEngineHtmlView* view, bool in, Qt::FocusReason reason)
{
    // The window never holds the display's focus (the application's window does): it is made the
    // active one here, so that the page shows its caret and selection as focused.
    if (in) {
        QApplication::setActiveWindow(view);
        // Come in by Tab, the page starts at its first link, by Shift+Tab at its last. The engine
        // reads that from the focus coming in, which activating the window has already given.
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (tabbed) {
            view->clearFocus();
        }
        view->setFocus(tabbed ? reason : Qt::OtherFocusReason);
    } else if (QApplication::activeWindow() == view) {
        QApplication::setActiveWindow(nullptr);
    }
}

bool HtmlHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        for (auto view = m_views.cbegin(); view != m_views.cend(); ++view) {
            if (view.value() == window) {
                tell(kPressed, view.key());
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void HtmlHost::tell(QLatin1StringView what, int id, QJsonObject message)
{
    message.insert(kDid, what);
    message.insert(kView, id);
    m_channel.send(message);
}
