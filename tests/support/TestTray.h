#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The XEmbed tray of the test display (trayer, started by scripts/with-test-display) and the
// pointer, as a user would use them.
namespace TestTray {

// Screen rectangles of the icons docked in the tray whose window class is `windowClass`
// (an application's name in lower case, e.g. "quorbelle").
QList<QRect> dockedIcons(const QString& windowClass);

// Moves the pointer there and clicks the button (1 left, 3 right) through XTest.
bool click(const QPoint& at, int button = 1);

} // namespace TestTray
