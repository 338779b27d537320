#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QtGlobal>
#include <optional>

// Other applications' windows on the test display, as the user would handle them.
namespace X11TestWindows {

// Asks the window manager to maximise a window both ways, as its title bar button does.
void maximize(quint64 window);
// The running application with that process identifier; an empty record when there is none.
RunningApplication application(qint64 processIdentifier);
// Whether the keyboard focus is in `window`, waiting a while for it to come there.
bool focusIsOn(quint64 window);
// The windows of a process on screen, front to back, as the window list describes them.
QList<WindowDescription> windowsOf(qint64 processIdentifier);
// The front one of them.
std::optional<WindowDescription> frontWindowOf(qint64 processIdentifier);

} // namespace X11TestWindows
