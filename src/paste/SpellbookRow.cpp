/*
 * Builds one line of the spell list and shows which of its buttons the pointer is on. The row
 * decides nothing itself: a click or hover of a button leaves as a signal naming that button, and
 * the resulting state comes back through showHover(). The spell is fixed at construction, dot and
 * name colour included, so a changed spell needs a new row.
 */
#include "SpellbookRow.h"

#include "SpellNameLabel.h"
#include "SpellbookButton.h"
#include "ui/SpellbookStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kDotSize = 6;

QPixmap dotPixmap(const QColor& color, qreal devicePixelRatio)
{
    // The image is sized in device pixels but drawn in logical ones: at a ratio of 1.5 it holds 9
    // by 9 pixels, and the 6 by 6 ellipse still fills it.
    QPixmap image(QSize(kDotSize, kDotSize) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, kDotSize, kDotSize));
    return image;
}

bool names(const std::optional<QString>& hovered, const QString& name)
{
    // With nothing hovered no name matches, not even an empty one.
    return hovered && *hovered == name;
}

} // namespace

SpellbookRow::SpellbookRow(const SpellSummary& spell, const ResourceManager& resources, QWidget* parent)
    : QWidget(parent)
    , m_spell(spell)
    , m_dot(new QLabel(this))
    , m_name(new SpellNameLabel(spell.name, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);

    m_dot->setPixmap(
        dotPixmap(spell.isActive ? SpellbookStyle::activeGreen() : SpellbookStyle::secondary(), devicePixelRatioF()));
    m_dot->setFixedSize(kDotSize, kDotSize);
    m_dot->setToolTip(spell.isActive ? QStringLiteral("Active spell") : QStringLiteral("Inactive spell"));
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);

    m_name->setFont(SpellbookStyle::font(SpellbookStyle::captionPixels));
    m_name->setColor(spell.isActive ? SpellbookStyle::primary() : SpellbookStyle::secondary());
    // The name gives way first: the buttons always stay whole.
    layout->addWidget(m_name, 1);

    m_view = addButton(Button::view, resources, QStringLiteral("magnifyingglass"), QStringLiteral("view spell"));
    m_apply = addButton(Button::apply, resources, QStringLiteral("text.badge.plus"), QStringLiteral("apply to hint"));
    m_cast = addButton(Button::cast, resources, QStringLiteral("wand.and.stars"), QStringLiteral("cast this spell"));
    m_cast->setPadding(0, 4);
    layout->setSpacing(6);
    // Gives the buttons their resting tint; until then they have the grey they were constructed
    // with.
    showHover(std::nullopt, std::nullopt, std::nullopt);
}

SpellbookButton* SpellbookRow::addButton(Button which, const ResourceManager& resources, const QString& symbol,
                                         const QString& text)
{
    auto* button = new SpellbookButton(resources, symbol, text, this);
    button->setFont(SpellbookStyle::font(SpellbookStyle::caption2Pixels));
    // The fixed policy keeps the button at its size hint, which grows when its text shows; the
    // name label then gives up that width.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [this, which] { Q_EMIT clicked(which); });
    connect(button, &SpellbookButton::hoverChanged, this,
            [this, which](bool hovered) { Q_EMIT hoverChanged(which, hovered); });
    // Buttons are appended, so the order of the addButton() calls in the constructor is their
    // order on screen.
    layout()->addWidget(button);
    return button;
}

SpellbookButton* SpellbookRow::button(Button which) const
{
    switch (which) {
    case Button::view:
        return m_view;
    case Button::apply:
        return m_apply;
    case Button::cast:
        return m_cast;
    }
    // Reached only with a value outside the enum; a new button needs its own case above, or
    // callers get null.
    return nullptr;
}

void SpellbookRow::showHover(const std::optional<QString>& detailName, const std::optional<QString>& applyName,
                             const std::optional<QString>& castName)
{
    // Rows are told apart by name alone, so two spells of the same name light up together.
    const bool view = names(detailName, m_spell.name);
    const bool apply = names(applyName, m_spell.name);
    const bool cast = names(castName, m_spell.name);
    m_view->setShowsText(view);
    m_view->setTint(view ? SpellbookStyle::hoverBlue() : SpellbookStyle::secondary());
    m_apply->setShowsText(apply);
    m_apply->setTint(apply ? SpellbookStyle::hoverBlue() : SpellbookStyle::secondary());
    m_cast->setShowsText(cast);
    m_cast->setTint(cast ? SpellbookStyle::castPurple() : SpellbookStyle::secondary());
}
