#include "PageScroll.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A page's content as the scroll area measures it. Where its text wraps, the page needs the
// height it has at the viewport's width; the least height of its parts, each at the narrow width
// it prefers alone, is far more, and would bring scroll bars to a page that fits.
class PageContent : public QWidget {
public:
    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (layout() != nullptr && layout()->hasHeightForWidth()) {
            least.setHeight(0);
        }
        return least;
    }
};

} // namespace

PageScroll* PageScroll::fill(QWidget* page, Placement placement)
{
    auto* scroll = new PageScroll(placement);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return scroll;
}

PageScroll::PageScroll(Placement placement, QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new PageContent;
    content->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* columnWidget = new QWidget;
    columnWidget->setMaximumWidth(kMaximumWidth);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setSpacing(24);
    m_column->setContentsMargins(24, 24, 24, 24);

    auto* centring = new QHBoxLayout;
    centring->addStretch(1);
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);

    if (placement == Placement::centred) {
        rows->addStretch(1);
    }
    rows->addLayout(centring);
    rows->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}
