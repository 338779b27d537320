#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

// Whether the backend is reachable: the value of APIHealthManager::status() and of the "status"
// entry of "APIConnectionStatusDidChange".
enum class APIConnectionStatus { healthy, unhealthy };

Q_DECLARE_METATYPE(APIConnectionStatus)

QString toString(APIConnectionStatus status);

// The status-bar image for a status, described as "Quorbelle Status": an arrow in a filled square,
// drawn in the palette's window-text colour (the tray's counterpart of a template image). For
// `healthy` the symbol at its own size (16 x 16); for `unhealthy` an 18 x 14 image of the whole
// symbol at half opacity, so it looks dimmed. Sizes are in device-independent pixels.
QImage statusBarIcon(APIConnectionStatus status);
