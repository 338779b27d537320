#include "FocusRing.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>

#include <algorithm>

FocusRing::FocusRing(QWidget* window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // A control also moves when the layout around it changes.
    m_window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused)
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    const bool inWindow = focused != nullptr && focused != m_window && m_window->isAncestorOf(focused);
    m_target = inWindow ? focused : nullptr;
    disconnect(m_currentItem);
    // In a list the keyboard is on its current item: the ring goes around that one, and moves with it.
    if (auto* view = qobject_cast<QAbstractItemView*>(m_target.data()); view && view->selectionModel()) {
        m_currentItem = connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &FocusRing::place);
    }
    // A control also moves with what holds it: a page that scrolls, a panel that slides in.
    for (QWidget* widget = m_target; widget != nullptr && widget != m_window; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
    place();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        // Once the layout has moved the controls.
        QMetaObject::invokeMethod(this, &FocusRing::place, Qt::QueuedConnection);
    } else if (std::any_of(m_watched.cbegin(), m_watched.cend(),
                           [watched](const QPointer<QWidget>& widget) { return widget.data() == watched; })) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return false;
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Just outside the control, so its own drawing stays whole.
    QRect around(m_target->mapTo(m_window, QPoint(0, 0)), m_target->size());
    if (auto* view = qobject_cast<QAbstractItemView*>(m_target.data()); view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex());
        around = QRect(view->viewport()->mapTo(m_window, item.topLeft()), item.size());
    }
    const QRect ring = around.adjusted(-kWidth - 1, -kWidth - 1, kWidth + 1, kWidth + 1);
    // Cut where a scrolled page hides part of the control.
    QRect shown = ring;
    for (QWidget* widget = m_target->parentWidget(); widget != nullptr && widget != m_window;
         widget = widget->parentWidget()) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        if (area != nullptr && area->viewport() == widget) {
            shown &= QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
        }
    }
    if (shown.isEmpty()) {
        hide();
        return;
    }
    setGeometry(ring);
    if (shown == ring) {
        clearMask();
    } else {
        setMask(QRegion(shown.translated(-ring.topLeft())));
    }
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}
