#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The keyboard's way to the link in a rich-text label: a Tab stop laid over the linked words, so
// Tab reaches the link as it reaches a button, a window's focus ring goes around the words, and
// Return, Enter or Space activate the link as a click does (the label's linkActivated). It draws
// nothing and leaves the pointer to the label; while the label has no link it is hidden and no stop.
class LabelLinkStop : public QWidget {
    Q_OBJECT
public:
    // Made a child of `label`, whose life it shares; it follows the label's size and font.
    explicit LabelLinkStop(QLabel* label);

    // Moves over the label's first link; to be called whenever the label's text changes.
    void placeOverLink();

    // The address the link names; empty while there is none.
    QString href() const { return m_href; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_label;
    QString m_href;
};
