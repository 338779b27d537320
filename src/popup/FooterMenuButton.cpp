/*
 * Builds a menu button out of labels in a layout, while QToolButton supplies the click, the menu
 * and the pointer events. setContent and the enter and leave events change the content or
 * m_hovered and then call restyle, which recolours the texts and renders both symbols anew.
 * paintEvent adds just the tint behind the labels.
 */
#include "FooterMenuButton.h"

#include "PopupTint.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSmallSymbolPixels = 8;
constexpr int kSpacing = 4;
constexpr qreal kTintRadius = 12;

QLabel* plainLabel(QWidget* parent, int pixels)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Lets the pointer through to the button; otherwise the labels covering it would take the
    // clicks meant to open the menu.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

} // namespace

FooterMenuButton::FooterMenuButton(bool tinted, int textPixels, QWidget* parent)
    : QToolButton(parent)
    , m_tinted(tinted)
    , m_row(new QHBoxLayout(this))
    , m_symbolLabel(plainLabel(this, textPixels))
    , m_textLabel(plainLabel(this, textPixels))
    , m_hintLabel(plainLabel(this, kSmallSymbolPixels))
    , m_chevronLabel(plainLabel(this, kSmallSymbolPixels))
{
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    // The row draws the content; the button's own arrow and frame stay out of the way.
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                 " QToolButton::menu-indicator { image: none; width: 0; }"));
    m_row->setContentsMargins(tinted ? 6 : 0, 3, tinted ? 6 : 0, 3);
    m_row->setSpacing(kSpacing);
    m_row->addWidget(m_symbolLabel);
    m_row->addWidget(m_textLabel);
    m_row->addWidget(m_hintLabel);
    m_row->addWidget(m_chevronLabel);
    restyle();
}

void FooterMenuButton::setContent(const QString& symbol, const QString& text, const QString& hint)
{
    // Called on every change of the conversation, many a second while an answer streams: redrawn
    // only when something shown changes.
    if (symbol == m_symbol && text == m_textLabel->text() && hint == m_hintLabel->text()) {
        return;
    }
    // Kept by name because the label holds only a finished pixmap, and restyle has to render the
    // symbol again in another colour on each hover change.
    m_symbol = symbol;
    m_textLabel->setText(text);
    m_hintLabel->setText(hint);
    // A hidden label drops out of the layout together with its spacing, so no gap remains before
    // the chevron.
    m_hintLabel->setVisible(!hint.isEmpty());
    // Its labels are drawn inside the button, where a screen reader does not look.
    setAccessibleName(hint.isEmpty() ? text : text + QLatin1Char(' ') + hint);
    restyle();
    updateGeometry();
}

QString FooterMenuButton::label() const
{
    return m_textLabel->text();
}

QString FooterMenuButton::hint() const
{
    return m_hintLabel->text();
}

// The button's own text and icon are never set, so the base class could not measure the content;
// the row can.
QSize FooterMenuButton::sizeHint() const
{
    return m_row->sizeHint();
}

void FooterMenuButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    restyle();
    QToolButton::enterEvent(event);
}

void FooterMenuButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    restyle();
    QToolButton::leaveEvent(event);
}

void FooterMenuButton::restyle()
{
    // Reads m_hovered, so the events set it before calling here.
    const QColor colour = m_hovered ? PopupTint::blue() : PopupTint::secondary(this);
    PopupTint::setTextColour(m_textLabel, colour);
    PopupTint::setTextColour(m_hintLabel, colour);
    // The symbol is drawn as large as the text, from the pixel size given to its label in the
    // constructor; the device pixel ratio keeps it sharp on scaled screens.
    const int symbolPixels = m_symbolLabel->font().pixelSize();
    m_symbolLabel->setPixmap(Symbol::pixmap(m_symbol, colour, symbolPixels, devicePixelRatioF()));
    m_chevronLabel->setPixmap(
        Symbol::pixmap(QStringLiteral("chevron.down"), colour, kSmallSymbolPixels, devicePixelRatioF()));
    update();
}

// Does not call the base class, so no button frame, icon or arrow is drawn. The labels are
// children and paint themselves afterwards, on top of the tint.
void FooterMenuButton::paintEvent(QPaintEvent*)
{
    if (!m_tinted) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_hovered ? PopupTint::blue() : QColor(Qt::gray);
    tint.setAlphaF(0.1);
    QPainterPath shape;
    // A low button gets half its height as radius: 20 high gives 10 and fully round ends, 40 high
    // stays at 12.
    const qreal radius = std::min<qreal>(kTintRadius, height() / 2.0);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, tint);
}
