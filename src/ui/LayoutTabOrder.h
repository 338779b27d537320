#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Tab in the order a reader meets the controls: the rows of a window top to bottom, each from
// left to right, whichever order the controls were made or remade in.
namespace LayoutTabOrder {

// The order of controls placed at `places`: by rows (a control whose middle lies within the
// first one's height of a row is in that row), each row left to right. Indexes into `places`.
QList<qsizetype> readingOrder(const QList<QRect>& places);

// Puts the visible Tab stops inside `area` into reading order in the focus chain.
void apply(QWidget* area);

} // namespace LayoutTabOrder
