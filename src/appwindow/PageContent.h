#pragma once

#include <QWidget>

// A page's content as the scroll area around it measures it. Where its text wraps, the page needs
// the height it has at the viewport's width; the least height of its parts, each at the narrow
// width it prefers alone, is far more, and would bring scroll bars to a page that fits.
class PageContent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override;
};
