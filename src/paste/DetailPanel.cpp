/*
 * Draws a frameless panel with rounded corners in one of two ways, chosen by
 * WA_TranslucentBackground, which this class tests but does not set. With it, the corners are
 * simply left unpainted; without it, resizeEvent cuts them off with a window mask.
 */
#include "DetailPanel.h"

#include "PasteResultPopup.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace {

constexpr qreal kCornerRadius = PasteResultPopup::panelCornerRadius * 0.75;

} // namespace

DetailPanel::DetailPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_stack(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the panel deletes it, so a pointer kept to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Every gap is set where it goes: they differ.
    m_stack->setSpacing(0);
    m_stack->setContentsMargins(PasteResultPopup::contentPadding, PasteResultPopup::contentPadding,
                                PasteResultPopup::contentPadding, PasteResultPopup::contentPadding);
}

void DetailPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    const QColor background = PasteResultPopup::panelBackgroundColor();
    // Building a QColor from a plain QRgb ignores the alpha, which gives the opaque form of the
    // same colour.
    painter.fillPath(path, testAttribute(Qt::WA_TranslucentBackground) ? background : QColor(background.rgb()));
}

void DetailPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
