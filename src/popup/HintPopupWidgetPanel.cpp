#include "popup/HintPopupWidgetPanel.h"

#include "platform/WindowSystem.h"
#include "ui/HostedHtmlView.h"
#include "ui/WindowGrips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QWindow>

HintPopupWidgetPanel::HintPopupWidgetPanel(QWidget* widget, WindowSystem& windowSystem)
    : m_widget(widget)
    , m_windowSystem(windowSystem)
{
    m_widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    new WindowGrips(m_widget);
    m_widget->installEventFilter(this);
    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(kResizeSettle);
    connect(&m_resizeSettle, &QTimer::timeout, this, [this] {
        takeSettledPlace();
        if (m_widget && onResizeEnded) {
            onResizeEnded(m_widget->size());
        }
    });
    m_moveSettle.setSingleShot(true);
    m_moveSettle.setInterval(kResizeSettle);
    connect(&m_moveSettle, &QTimer::timeout, this, &HintPopupWidgetPanel::takeSettledPlace);
    m_mapSettle.setSingleShot(true);
    m_mapSettle.setInterval(kResizeSettle);
    connect(&m_mapSettle, &QTimer::timeout, this, &HintPopupWidgetPanel::takeMappedPlace);
    m_frame = m_widget->geometry();
}

HintPopupWidgetPanel::~HintPopupWidgetPanel()
{
    delete m_widget.data();
}

bool HintPopupWidgetPanel::isVisible() const
{
    return m_widget && m_widget->isVisible();
}

bool HintPopupWidgetPanel::isActive() const
{
    return m_widget && m_widget->isActiveWindow();
}

bool HintPopupWidgetPanel::focusTakesReturn() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!m_widget || !focused || !m_widget->isAncestorOf(focused)) {
        return false;
    }
    return qobject_cast<QAbstractButton*>(focused) || qobject_cast<HostedHtmlView*>(focused) ||
           qobject_cast<QTextBrowser*>(focused);
}

void HintPopupWidgetPanel::showAndActivate()
{
    if (!m_widget) {
        return;
    }
    const bool wasHidden = !m_widget->isVisible();
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
    if (QGuiApplication::focusWindow() == m_widget->windowHandle() && !m_widget->isActiveWindow()) {
        // Shown again before the toolkit let go of the focus it had: no new activation comes, and
        // the popup would count as inactive (Escape would not reach it).
        QApplication::setActiveWindow(m_widget);
    }
    if (wasHidden) {
        m_windowSystem.setShownOnAllDesktops(quint64(m_widget->winId()));
    }
}

void HintPopupWidgetPanel::hide()
{
    if (m_widget) {
        m_resizeSettle.stop();
        m_moveSettle.stop();
        m_mapSettle.stop();
        m_widget->hide();
    }
}

QRect HintPopupWidgetPanel::frame() const
{
    return m_widget ? m_frame : QRect();
}

void HintPopupWidgetPanel::setFrame(const QRect& frame)
{
    if (!m_widget) {
        return;
    }
    const QSize size = frame.size().expandedTo(m_widget->minimumSize()).boundedTo(m_widget->maximumSize());
    expectSize(size);
    m_widget->setGeometry(QRect(frame.topLeft(), size));
    m_frame = QRect(frame.topLeft(), m_widget->size());
}

void HintPopupWidgetPanel::takeSettledPlace()
{
    if (!m_widget || !m_widget->isVisible()) {
        return;
    }
    // The toolkit can miss the window manager's last word while it maps the window, and then
    // keeps the place of the mapping for good: where the window system holds the window wins.
    const std::optional<QPoint> held = placeOnScreen();
    if (held && *held != m_widget->pos()) {
        m_widget->move(*held);
    }
    m_frame = QRect(held.value_or(m_widget->pos()), m_widget->size());
}

void HintPopupWidgetPanel::takeMappedPlace()
{
    if (!m_widget || !m_widget->isVisible() || !m_widget->windowHandle()) {
        return;
    }
    // Mapping a window made before its place was set, the toolkit can leave its native window at
    // the place it was made at, with no move to tell of it; menus and tooltips, which open from
    // the native window's place, would open that far off. Only where the widget and the window
    // system agree is that place certain: while a move is under way they differ, and it is left.
    const std::optional<QPoint> held = placeOnScreen();
    if (held && *held == m_widget->pos() && m_widget->windowHandle()->position() != *held) {
        m_widget->windowHandle()->setPosition(*held);
    }
}

std::optional<QPoint> HintPopupWidgetPanel::placeOnScreen() const
{
    const std::optional<QRect> frame = m_windowSystem.frameOnScreen(quint64(m_widget->winId()));
    if (!frame) {
        return std::nullopt;
    }
    // The window system counts device pixels, the toolkit places windows in its own units.
    const qreal ratio = m_widget->devicePixelRatioF();
    return QPoint(qRound(frame->x() / ratio), qRound(frame->y() / ratio));
}

QSize HintPopupWidgetPanel::minimumSize() const
{
    return m_widget ? m_widget->minimumSize() : QSize();
}

QSize HintPopupWidgetPanel::maximumSize() const
{
    return m_widget ? m_widget->maximumSize() : QSize();
}

void HintPopupWidgetPanel::setSizeLimits(QSize minimum, QSize maximum)
{
    if (!m_widget) {
        return;
    }
    m_widget->setMinimumSize(minimum);
    m_widget->setMaximumSize(maximum);
    expectSize(m_widget->size().expandedTo(minimum).boundedTo(maximum));
    m_frame.setSize(m_frame.size().expandedTo(minimum).boundedTo(maximum));
}

void HintPopupWidgetPanel::expectSize(QSize size)
{
    m_pendingSizes.append(size);
    // A size the window already had is never reported; the oldest such entries go.
    if (m_pendingSizes.size() > kPendingSizesKept) {
        m_pendingSizes.removeFirst();
    }
}

int HintPopupWidgetPanel::contentHeight()
{
    if (!m_widget) {
        return 0;
    }
    if (QLayout* layout = m_widget->layout()) {
        layout->activate();
        if (layout->hasHeightForWidth()) {
            return layout->totalHeightForWidth(m_widget->width());
        }
        return layout->totalSizeHint().height();
    }
    return m_widget->sizeHint().height();
}

int HintPopupWidgetPanel::contentMinimumHeight()
{
    if (!m_widget) {
        return 0;
    }
    if (QLayout* layout = m_widget->layout()) {
        layout->activate();
        if (layout->hasHeightForWidth()) {
            return layout->totalMinimumHeightForWidth(m_widget->width());
        }
        return layout->totalMinimumSize().height();
    }
    return m_widget->minimumSizeHint().height();
}

bool HintPopupWidgetPanel::eventFilter(QObject* watched, QEvent* event)
{

    if (watched == m_widget && event->type() == QEvent::WinIdChange && m_widget->isVisible()) {
        // The first HTML content makes the toolkit build the window anew, which loses the focus
        // and the place on every desktop: the popup keeps both.
        QTimer::singleShot(0, this, [this] {
            if (m_widget && m_widget->isVisible()) {
                showAndActivate();
                m_windowSystem.setShownOnAllDesktops(quint64(m_widget->winId()));
            }
        });
    }
    if (watched == m_widget && event->type() == QEvent::Show) {
        m_mapSettle.start();
    }
    if (watched == m_widget && event->type() == QEvent::Move && event->spontaneous() && m_widget->isVisible()) {
        m_moveSettle.start();
    }
    // Qt tells of a size set here at once, and the window system confirms it later: only the
    // window system's reports can be the user's, and a size set here stays ours until it is one.
    if (watched == m_widget && event->type() == QEvent::Resize && event->spontaneous() && m_widget->isVisible()) {
        const qsizetype set = m_pendingSizes.indexOf(static_cast<QResizeEvent*>(event)->size());
        if (set < 0) {
            m_resizeSettle.start();
        } else {
            m_pendingSizes.remove(0, set + 1);
        }
    }
    return false;
}
