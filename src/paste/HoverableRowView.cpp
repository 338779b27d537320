/*
 * Keeps two flags, forced highlight and pointer inside, and paints the row from them. Enter and
 * leave events and the setters here update state and ask Qt for a repaint; paintEvent() later gets
 * the colour from backgroundColor(), so nothing is drawn directly. Pointer changes and presses
 * also go to the owner's optional callbacks.
 */
#include "HoverableRowView.h"

#include "core/Logger.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HoverableRowView::HoverableRowView(Logger& logger, QWidget* parent)
    : QWidget(parent)
    , m_logger(logger)
{
    QLOG(m_logger, LogLevel::debug, "init(frame:)", QStringLiteral("HoverableRowView: init(frame:)"));
    setup();
}

void HoverableRowView::setup()
{
    setAttribute(Qt::WA_Hover);
    updateBackground();
    QLOG(m_logger, LogLevel::debug, "setup()", QStringLiteral("HoverableRowView: setup complete"));
}

void HoverableRowView::setForceHighlight(bool forceHighlight)
{
    m_forceHighlight = forceHighlight;
    updateBackground();
}

void HoverableRowView::setDefaultBackgroundColor(const QColor& color)
{
    m_defaultBackgroundColor = color;
    // While the row is highlighted the default colour is not on screen; the repaint that ends the
    // highlight picks up the new value.
    if (!m_forceHighlight && !m_isMouseInside) {
        updateBackground();
    }
}

std::optional<QColor> HoverableRowView::backgroundColor() const
{
    if (m_forceHighlight || m_isMouseInside) {
        return m_hoverBackgroundColor;
    }
    return m_defaultBackgroundColor;
}

void HoverableRowView::updateBackground()
{
    update();
}

void HoverableRowView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    QLOG(m_logger, LogLevel::debug, "mouseEntered(with:)", QStringLiteral("HoverableRowView: mouseEntered event"));
    // Set before the action runs, so a callback that asks isMouseInside() or backgroundColor()
    // gets the new state.
    m_isMouseInside = true;
    updateBackground();
    if (mouseEnteredAction) {
        mouseEnteredAction();
    }
}

void HoverableRowView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    QLOG(m_logger, LogLevel::debug, "mouseExited(with:)", QStringLiteral("HoverableRowView: mouseExited event"));
    m_isMouseInside = false;
    updateBackground();
    if (mouseExitedAction) {
        mouseExitedAction();
    }
}

// A click on one of the row's buttons goes to the button; only the rest of the row lands here.
void HoverableRowView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (rect().contains(event->position().toPoint()) && clickAction) {
        // The action may rebuild the list and with it this row.
        const std::function<void()> action = clickAction;
        // Runs the local copy, which stays alive even if the row is destroyed meanwhile; touch no
        // member after this call.
        action();
    }
}

void HoverableRowView::paintEvent(QPaintEvent*)
{
    const std::optional<QColor> color = backgroundColor();
    // With no colour, or a fully transparent one, nothing is painted and the parent shows through.
    if (!color || color->alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, *color);
}
