#pragma once

#include "WindowInfo.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What a finished magic copy reports to analytics ("enriched_copy").
struct EnrichedCopyEvent {
    double totalDurationSeconds = 0;
    QString timestamp;
    // "magic_copy_text_only" or "magic_copy".
    QString type;
    // The whole selection, for a text copy.
    std::optional<QString> selectedText;
    WindowInfo windowInfo;
    // The capture file; none when it could not be written ("save_failed").
    std::optional<QString> localPath;
    // The backend's identifier of the analysis; none when the upload failed.
    std::optional<QString> requestId;

    QJsonObject properties() const;
};
