#pragma once

#include <QString>

// A tool tip that shows `text` literally, even text that looks like markup (titles and hints come
// from other applications and the backend).
QString plainToolTip(const QString& text);
