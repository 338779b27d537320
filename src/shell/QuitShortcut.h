#pragma once

#include <QObject>
#include <functional>

// Ctrl+Q in any of the application's windows quits, as the tray menu's Quit row shows. A
// shortcut field that is recording takes the keys for itself instead.
class QuitShortcut : public QObject {
    Q_OBJECT
public:
    // Watches the key presses of every window of the application while it lives.
    QuitShortcut(std::function<void()> quit, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};
