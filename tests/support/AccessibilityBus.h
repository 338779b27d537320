#pragma once

#include <QStringList>

// Switches the session's accessibility bus on or off, as the desktop's settings do, so a test can
// show what follows the user's choice.
void setAccessibilityBusEnabled(bool enabled);

// The kinds of event some client has asked the accessibility bus's registry to have applications
// send ("object:text-changed:insert", …); empty when the registry cannot be asked.
QStringList registeredAccessibilityEvents();
// Whether some client has the applications send their text insertions.
bool textInsertionsAreFollowed();
