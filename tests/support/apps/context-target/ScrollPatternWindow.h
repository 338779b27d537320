#pragma once

#include <QWidget>

// A tall document whose every pixel tells where it lies (see ScrollPattern). The wheel scrolls it 37
// pixels a notch; once the new offset is on screen it prints "offset N".
class ScrollPatternWindow : public QWidget {
public:
    static constexpr int documentHeight = 6000;
    static constexpr int stepPerNotch = 37;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_offset = 0;
};
