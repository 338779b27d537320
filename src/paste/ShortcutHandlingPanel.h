#pragma once

#include <QWidget>
#include <functional>

class Logger;

// The window of the result list: a frameless panel kept above other windows, shown without taking
// the focus from the window the user works in. Once clicked it has the focus, and then the paste
// shortcut pressed in it runs optionTabAction (when the global grab of that shortcut failed,
// this is where the key arrives).
class ShortcutHandlingPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutHandlingPanel(Logger& logger);

    std::function<void()> optionTabAction;

    bool canBecomeKeyWindow() const;

    // Paints a rounded panel; with `translucent` (a compositor runs) the corners show through,
    // without one the window is cut to the rounded shape.
    void setRoundedBackground(const QColor& color, qreal radius, bool translucent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    Logger& m_logger;
    QColor m_background;
    qreal m_radius = 0;
    bool m_translucent = false;
};
