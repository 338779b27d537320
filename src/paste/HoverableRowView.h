#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class Logger;

// One row of the result list: painted in the hover colour while the pointer is over it or while
// it is forced to look highlighted (the selected row), and reporting the pointer entering and
// leaving and a click outside its buttons to its owner. Qt tells a window that is not active
// about the pointer too, and hands a click on a button to the button, so the row needs no
// tracking of its own.
class HoverableRowView : public QWidget {
    Q_OBJECT
public:
    explicit HoverableRowView(Logger& logger, QWidget* parent = nullptr);

    std::function<void()> mouseEnteredAction;
    std::function<void()> mouseExitedAction;
    std::function<void()> clickAction;

    bool forceHighlight() const { return m_forceHighlight; }
    void setForceHighlight(bool forceHighlight);
    bool isMouseInside() const { return m_isMouseInside; }
    QColor defaultBackgroundColor() const { return m_defaultBackgroundColor; }
    void setDefaultBackgroundColor(const QColor& color);
    std::optional<QColor> hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    void setHoverBackgroundColor(const std::optional<QColor>& color) { m_hoverBackgroundColor = color; }

    // The colour the row is painted in now: the hover colour (none when unset) while highlighted,
    // else the default colour.
    std::optional<QColor> backgroundColor() const;

    static constexpr qreal kCornerRadius = 4;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setup();
    void updateBackground();

    Logger& m_logger;
    bool m_forceHighlight = false;
    bool m_isMouseInside = false;
    QColor m_defaultBackgroundColor = Qt::transparent;
    std::optional<QColor> m_hoverBackgroundColor;
};
