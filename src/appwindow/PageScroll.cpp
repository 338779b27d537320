#include "PageScroll.h"

#include "PageContent.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
    // No Tab stop of its own: a ring around the whole page would lie outside the window. The page
    // scrolls to whichever of its controls Tab reaches.
    setFocusPolicy(Qt::NoFocus);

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
