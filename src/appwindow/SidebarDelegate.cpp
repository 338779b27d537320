/*
 * Lets the base class paint the row, then adds the dot on top when the row's kDotRole value is
 * true; rows are at least 28 pixels high.
 */
#include "SidebarDelegate.h"

#include "ui/AppStyle.h"

#include <QPainter>

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(kDotRole).toBool()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppStyle::red());
    const QRect& row = option.rect;
    // With row.right() at 199 the dot spans 179 to 187, leaving 12 pixels beside it.
    painter->drawEllipse(QRectF(row.right() - 12 - kDotSize, row.center().y() - kDotSize / 2.0, kDotSize, kDotSize));
    painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 28));
    return size;
}
