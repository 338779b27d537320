/*
 * Draws a rounded frameless window that stays on top, and turns the paste shortcut into a call of
 * optionTabAction when it arrives as an ordinary key event. setRoundedBackground() stores the look
 * that painting and masking both read. A translucent window gets its shape from the painting
 * alone, an opaque one from a mask that has to be computed again on a resize.
 */
#include "ShortcutHandlingPanel.h"

#include "PasteShortcut.h"
#include "core/Logger.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

ShortcutHandlingPanel::ShortcutHandlingPanel(Logger& logger)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_logger(logger)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // close() deletes the panel, so it has to live on the heap, and a plain pointer kept to it
    // dangles after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
}

bool ShortcutHandlingPanel::canBecomeKeyWindow() const
{
    QLOG(m_logger, LogLevel::debug, "canBecomeKeyWindow", QStringLiteral("🔑 Checking canBecomeKey"));
    return true;
}

void ShortcutHandlingPanel::keyPressEvent(QKeyEvent* event)
{
    QLOG(m_logger, LogLevel::debug, "keyDown(with:)",
         QStringLiteral("⌨️ Key event received: modifiers=%1, keyCode=%2")
             .arg(uint(event->modifiers().toInt()))
             .arg(event->key()));
    if (PasteShortcut::matches(event->key(), event->modifiers())) {
        QLOG(m_logger, LogLevel::debug, "keyDown(with:)",
             QStringLiteral("🎯 %1 detected, triggering paste action").arg(PasteShortcut::binding().displayText()));
        if (optionTabAction) {
            // The call runs on a copy: an action that reassigns optionTabAction would otherwise
            // destroy the function while it runs.
            const std::function<void()> action = optionTabAction;
            action();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShortcutHandlingPanel::setRoundedBackground(const QColor& color, qreal radius, bool translucent)
{
    m_background = color;
    m_radius = radius;
    m_translucent = translucent;
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    updateMask();
    update();
}

void ShortcutHandlingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // A QColor made from rgb() is opaque, so a background with alpha still covers the window where
    // nothing can show through.
    painter.fillPath(path, m_translucent ? m_background : QColor(m_background.rgb()));
}

void ShortcutHandlingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void ShortcutHandlingPanel::updateMask()
{
    if (m_translucent || m_radius <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
