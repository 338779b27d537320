/*
 * Builds a hidden row of an icon and a wrapping label, both tinted from one colour, then shows or
 * hides it as messages come and go. Nothing is visible until setMessage gets a message, and
 * removing the message also empties what text() returns.
 */
#include "popup/PopupBanner.h"

#include "ui/SpellbookIcon.h"

#include <QHBoxLayout>
#include <QLabel>

PopupBanner::PopupBanner(const QColor& color, ResourceManager& resources, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("banner"));
    // A QWidget subclass paints no style sheet background without this attribute, so the band
    // would be missing.
    setAttribute(Qt::WA_StyledBackground);
    QColor band = color;
    band.setAlphaF(0.1);
    // HexArgb keeps the band's alpha of 0.1 in the style sheet; the text takes the opaque form of
    // the name.
    setStyleSheet(QStringLiteral("#banner { background: %1; border-radius: 4px; } QLabel { color: %2; }")
                      .arg(band.name(QColor::HexArgb), color.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 0);
    auto* icon = new QLabel;
    icon->setPixmap(SpellbookIcon::pixmap(resources, QStringLiteral("popup/exclamationmark.triangle.fill"), color, 12,
                                          devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    QFont caption = m_label->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_label->setFont(caption);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label, 1);
    hide();
}

void PopupBanner::setMessage(const std::optional<QString>& message)
{
    if (!message) {
        m_label->clear();
        hide();
        return;
    }
    m_label->setText(*message);
    show();
}

QString PopupBanner::text() const
{
    return m_label->text();
}
