#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

// An XEmbed tray on the test display and the pointer, as a user would use them.
namespace TestTray {

// A tray host (trayer, docked at the bottom right, reserving no space) for as long as it lives.
// Only the tests that need a tray start one: its dock takes part in the window manager's focus
// order, which other desktop tests do not expect.
class Host {
public:
    // The panel's colour: the desktop theme's (light on the test display), or black.
    enum class Panel { themed, dark };

    explicit Host(Panel panel = Panel::themed);
    ~Host();
    // Whether it owns the tray selection.
    bool isRunning() const { return m_running; }
    // Ends it, as when the user quits the panel; its icons lose their place.
    void stop();

private:
    QProcess m_trayer;
    bool m_running = false;
};

// Whether some program owns the tray selection of the display's first screen.
bool hasHost();

// Screen rectangles of the icons docked in the tray whose window class is `windowClass`
// (an application's name in lower case, e.g. "quorbelle").
QList<QRect> dockedIcons(const QString& windowClass);

// Moves the pointer there and clicks the button (1 left, 3 right) through XTest.
bool click(const QPoint& at, int button = 1);

} // namespace TestTray
