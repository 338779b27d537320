#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <chrono>

// A round button at the end of the popup's input (send, stop): a circle of colour behind a small
// symbol. While the pointer is over it and it can be pressed it grows to 1.12 times its size
// about its centre; the growing and the change of colour take 0.18 s, easing in and out, whenever
// the pointer comes or goes and whenever the button is enabled or disabled.
class RoundActionButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Colours {
        QColor normal;
        QColor hovered;
        QColor disabled;
    };
    static constexpr qreal hoveredScale = 1.12;
    static constexpr auto kAnimation = std::chrono::milliseconds(180);
    // The circle at rest: the 9-point symbol with 6 around it.
    static constexpr int kDiameter = 21;
    static constexpr int kSymbolSize = 9;

    explicit RoundActionButton(Colours colours, QWidget* parent = nullptr);

    // Room for the circle grown under the pointer.
    QSize sizeHint() const override;
    bool isHovered() const { return m_hovered; }
    // The circle's size and colour as drawn now, part of the way there while they change.
    qreal scale() const { return m_scale; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Moves the size and colour towards those of the button's state.
    void followState(bool animated);

    Colours m_colours;
    bool m_hovered = false;
    qreal m_scale = 1;
    QColor m_fill;
    QVariantAnimation m_scaleAnimation;
    QVariantAnimation m_fillAnimation;
};
