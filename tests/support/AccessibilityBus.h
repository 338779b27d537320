#pragma once

// Switches the session's accessibility bus on or off, as the desktop's settings do, so a test can
// show what follows the user's choice.
void setAccessibilityBusEnabled(bool enabled);
