#pragma once

#include <QStyledItemDelegate>

// Draws a sidebar row, with a red dot at its trailing end while the row is marked.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The row's Boolean "show the dot" value.
    static constexpr int kDotRole = Qt::UserRole + 1;
    static constexpr int kDotSize = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
