#pragma once

#include <QWidget>

// A tall document whose every pixel tells where it lies: the red and green of a row encode its y in
// the document, the blue encodes x in bands of 16. The wheel scrolls it 37 pixels a notch; once the
// new offset is on screen it prints "offset N".
class ScrollPatternWindow : public QWidget {
public:
    static constexpr int documentHeight = 6000;
    static constexpr int stepPerNotch = 37;

    static QRgb patternAt(int x, int documentY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_offset = 0;
};
