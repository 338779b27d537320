#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A page of the main window: one centred column at most 500 wide, 24 between its groups and 24 of
// margin, in a vertical scroll area that fills the space given.
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    enum class Placement { top, centred };
    explicit PageScroll(Placement placement = Placement::top, QWidget* parent = nullptr);

    // A page scroll that fills `page` edge to edge.
    static PageScroll* fill(QWidget* page, Placement placement = Placement::top);

    // Where the page puts its groups.
    QVBoxLayout* column() const { return m_column; }

    static constexpr int kMaximumWidth = 500;

private:
    QVBoxLayout* m_column;
};
