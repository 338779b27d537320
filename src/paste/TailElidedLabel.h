#pragma once

#include <QLabel>

// A plain-text label that gives way when its row is too narrow: the text is cut at its tail with
// "…", and shown whole as tool tip.
class TailElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TailElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};
