#pragma once

#include <QString>
#include <QWidget>

// One line of plain text cut with an ellipsis at its end when it does not fit; never wraps and
// never reads its text as markup (spell names come from the backend).
class SpellNameLabel : public QWidget {
    Q_OBJECT
public:
    explicit SpellNameLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setColor(const QColor& color);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QString m_text;
    QColor m_color;
};
