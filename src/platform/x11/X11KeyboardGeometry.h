#pragma once

#include <QSet>
#include <optional>

#include <X11/Xlib.h>

// The keycodes the core keyboard has a key for, as its geometry (the keyboard model's layout of
// physical keys) names them; nullopt when the server describes no geometry. Keycodes outside the
// set exist only in the mapping: nobody can press them.
std::optional<QSet<KeyCode>> keysOnTheKeyboard(Display* display);
