/*
 * Drops the least height to zero where the layout's height depends on its width, and keeps the
 * least width.
 */
#include "PageContent.h"

#include <QLayout>

QSize PageContent::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    if (layout() != nullptr && layout()->hasHeightForWidth()) {
        least.setHeight(0);
    }
    return least;
}
