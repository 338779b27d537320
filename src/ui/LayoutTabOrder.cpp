/*
 * Sets the Tab order of an area's widgets by where they lie. apply() gathers the Tab stops with
 * their rectangles in the area's coordinates, readingOrder() sorts their indices into rows, and
 * apply() then chains each stop to the next. Positions are read at the call, so the widgets must
 * be laid out before it.
 */
#include "LayoutTabOrder.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

QList<qsizetype> LayoutTabOrder::readingOrder(const QList<QRect>& places)
{
    QList<qsizetype> order(places.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return places[a].center().y() < places[b].center().y(); });
    // Rows top to bottom, each sorted left to right.
    QList<qsizetype> result;
    for (qsizetype start = 0; start < order.size();) {
        // The place with the highest centre bounds the row: with top 0 and height 20 its bottom is
        // 19, so a centre at 15 joins it and one at 30 starts the next row.
        const int rowBottom = places[order[start]].bottom();
        qsizetype end = start + 1;
        while (end < order.size() && places[order[end]].center().y() <= rowBottom) {
            ++end;
        }
        QList<qsizetype> row(order.begin() + start, order.begin() + end);
        std::stable_sort(row.begin(), row.end(),
                         [&](qsizetype a, qsizetype b) { return places[a].left() < places[b].left(); });
        result += row;
        start = end;
    }
    return result;
}

void LayoutTabOrder::apply(QWidget* area)
{
    QList<QWidget*> stops;
    QList<QRect> places;
    for (QWidget* widget : area->findChildren<QWidget*>()) {
        // Visibility is asked relative to the area, so this also works before the area itself is
        // shown.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(area)) {
            stops << widget;
            places << QRect(widget->mapTo(area, QPoint(0, 0)), widget->size());
        }
    }
    const QList<qsizetype> order = readingOrder(places);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(stops[order[i - 1]], stops[order[i]]);
    }
}
