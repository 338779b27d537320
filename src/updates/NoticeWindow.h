#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QWidget>
#include <functional>

class DialogKeys;

// The look shared by the update notices: a borderless white card with a black border and a hard
// black shadow offset by (4, 4), floating above other windows, moved by dragging its background.
// Without a compositor the shadow cannot be translucent, so the window is larger than the card
// by the offset and shaped to the card and its shadow. Return presses its default button and
// Escape runs its close action, as in any dialog.
class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowOffset = 4;

    static QColor purple() { return QColor::fromRgbF(0.576f, 0.2f, 0.918f, 1.0f); }
    static QColor white() { return Qt::white; }
    static QColor black() { return Qt::black; }
    // 30 % black over white: what the shadow looks like where nothing shows through.
    static QColor shadow() { return QColor(179, 179, 179); }
    // The system font at `points` of the design.
    static QFont systemFont(qreal points, QFont::Weight weight);

    // A card of `cardSize` whose border is `borderWidth` wide.
    NoticeWindow(QSize cardSize, int borderWidth);

    // Where the card's content goes; it covers the card.
    QWidget* contentView() const { return m_content; }
    // Grows the card when its content needs more than the designed size.
    void fitToContent();
    // Centres the card on the screen it is on (the primary one before it is shown).
    void centerOnScreen();
    // The button Return presses, and what Escape does.
    void setDialogKeys(QPushButton* defaultButton, std::function<void()> onEscape);

    // A notice's button, in the app's own style for a default action, `faceSize` big.
    static QPushButton* makeButton(const QString& title, QSize faceSize, const QFont& font, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect cardRect() const;

    QWidget* m_content;
    DialogKeys* m_dialogKeys;
    const QSize m_cardSize;
    const int m_borderWidth;
};
