#pragma once

#include <QColor>
#include <QToolButton>

class QHBoxLayout;
class QLabel;

// A footer picker: a row of symbol, text, optional hint and a chevron that opens its menu. Blue
// under the pointer, the secondary colour otherwise; the mode picker also sits on a rounded tint.
class FooterMenuButton : public QToolButton {
    Q_OBJECT
public:
    FooterMenuButton(bool tinted, int textPixels, QWidget* parent = nullptr);

    // The row's content; an empty hint is left out.
    void setContent(const QString& symbol, const QString& text, const QString& hint);
    QString label() const;
    QString hint() const;
    QString symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    bool m_tinted;
    bool m_hovered = false;
    QString m_symbol;
    QHBoxLayout* m_row;
    QLabel* m_symbolLabel;
    QLabel* m_textLabel;
    QLabel* m_hintLabel;
    QLabel* m_chevronLabel;
};
