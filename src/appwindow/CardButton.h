#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A whole-card button: a row of a symbol, a title over a wrapping subtitle and a trailing mark, on a
// rounded card whose fill and outline fade with the pointer's hover over 0.2 s. Subclasses choose
// the colours of their states.
class CardButton : public QAbstractButton {
    Q_OBJECT
public:
    CardButton(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    // The symbol at the leading edge, drawn into a square of `frame`.
    void setLeadingSymbol(const QString& name, const QColor& color, int points, int frame);
    // Where the trailing mark goes (after a flexible space).
    QHBoxLayout* trailing() const { return m_trailing; }
    // The text column, for a line under the subtitle.
    void addTextLine(QWidget* line);
    // The chevron, at 1.0 opacity while hovered and 0.6 otherwise.
    QLabel* makeChevron(int points);

    virtual QColor fill(bool hovered) const = 0;
    virtual QColor outline(bool hovered) const = 0;
    // Hover moved on by the animation: redraw what depends on it.
    virtual void hoverProgressed() {}
    qreal hoverProgress() const { return m_hoverProgress; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void setHovered(bool hovered);
    void refreshChevron();

    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_trailing;
    QLabel* m_chevron = nullptr;
    int m_chevronPoints = 14;
    bool m_hovered = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation m_hoverAnimation;
};
