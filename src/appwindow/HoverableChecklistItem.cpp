/*
 * Turns a row's state into colours and a symbol, and feeds them to the card it is built on. The
 * function look() makes every choice from its arguments alone; the constructor applies the symbol
 * and title colour once, while fill() and outline() ask it again whenever the card paints.
 */
#include "HoverableChecklistItem.h"

#include "ui/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>

HoverableChecklistItem::HoverableChecklistItem(const QString& title, const QString& description, bool isCompleted,
                                               std::function<void()> action, std::optional<QString> buttonText,
                                               QWidget* parent)
    : CardButton(title, description, parent)
    , m_isCompleted(isCompleted)
    , m_action(std::move(action))
{
    // The row names its action only to assistive technology; on screen the chevron marks it.
    if (buttonText) {
        setAccessibleDescription(*buttonText);
    }
    // Asking for the unhovered look is enough, as neither the symbol nor the title colour depends
    // on hover.
    const ChecklistItemLook idle = look(m_isCompleted, hasAction(), false, palette());
    setLeadingSymbol(idle.symbol, idle.symbolColor, 20, 32);
    QPalette titleColors = titleLabel()->palette();
    titleColors.setColor(QPalette::WindowText, idle.titleColor);
    titleLabel()->setPalette(titleColors);

    // An empty function counts as no action: the row cannot be clicked, and the hand cursor set by
    // the base class is taken off below.
    setEnabled(hasAction());
    if (hasAction()) {
        m_chevron = makeChevron(14);
        trailing()->addWidget(m_chevron);
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    } else {
        unsetCursor();
    }
}

ChecklistItemLook HoverableChecklistItem::look(bool isCompleted, bool hasAction, bool hovered, const QPalette& palette)
{
    const bool showsHover = hovered && hasAction;
    ChecklistItemLook look;
    look.symbol = isCompleted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    look.symbolColor = isCompleted ? AppStyle::green() : QColor(Qt::gray);
    look.titleColor = isCompleted ? AppStyle::green() : palette.color(QPalette::WindowText);
    // Done is tested before hover, so both ends of the card's fade get the same green and nothing
    // changes under the pointer.
    if (isCompleted) {
        look.fill = AppStyle::withOpacity(AppStyle::green(), 0.1);
        look.border = AppStyle::withOpacity(AppStyle::green(), 0.3);
    } else if (showsHover) {
        look.fill = AppStyle::controlBackground(palette);
        look.border = AppStyle::withOpacity(AppStyle::accent(palette), 0.3);
    } else {
        look.fill = Qt::transparent;
        look.border = AppStyle::separator(palette);
    }
    look.showsChevron = hasAction;
    // The same end values as the fade in CardButton::refreshChevron(), which draws the chevron; a
    // change to one needs the other.
    look.chevronOpacity = showsHover ? 1.0 : 0.6;
    return look;
}

QColor HoverableChecklistItem::fill(bool hovered) const
{
    return look(m_isCompleted, hasAction(), hovered, palette()).fill;
}

QColor HoverableChecklistItem::outline(bool hovered) const
{
    return look(m_isCompleted, hasAction(), hovered, palette()).border;
}
