#include "FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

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
    if (m_target) {
        m_target->removeEventFilter(this);
    }
    const bool inWindow = focused != nullptr && focused != m_window && m_window->isAncestorOf(focused);
    m_target = inWindow ? focused : nullptr;
    if (m_target) {
        m_target->installEventFilter(this);
    }
    place();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        // Once the layout has moved the controls.
        QMetaObject::invokeMethod(this, &FocusRing::place, Qt::QueuedConnection);
    } else if (watched == m_target) {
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
    const QRect around(m_target->mapTo(m_window, QPoint(0, 0)), m_target->size());
    setGeometry(around.adjusted(-kWidth - 1, -kWidth - 1, kWidth + 1, kWidth + 1));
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
