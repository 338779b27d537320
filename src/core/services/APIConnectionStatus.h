#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

// Whether the backend is reachable: the value of APIHealthManager::status() and of the "status"
// entry of "APIConnectionStatusDidChange".
enum class APIConnectionStatus { healthy, unhealthy };

Q_DECLARE_METATYPE(APIConnectionStatus)

QString toString(APIConnectionStatus status);

// The status-bar image for a status, described as "Quorbelle Status": the application's mark, a
// "Q" in a coloured disc with a light outline. For `healthy` the mark at its own size (16 x 16);
// for `unhealthy` an 18 x 14 image of the whole mark, centred, at half opacity, so it looks dimmed.
// Sizes are in device-independent pixels. A null image when the mark cannot be drawn.
QImage statusBarIcon(APIConnectionStatus status);
