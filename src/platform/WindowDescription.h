#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

// One entry of the on-screen window list. Entries the window system could not read stay absent,
// so callers decide what a missing entry means.
struct WindowDescription {
    // The window's number, which the capture port takes to capture it.
    std::optional<qint64> number;
    std::optional<qint64> ownerProcessIdentifier;
    std::optional<QString> ownerName;
    std::optional<QString> name;
    std::optional<bool> isOnscreen;
    std::optional<double> alpha;
    // 0 for ordinary application windows; above 0 for panels, docks and windows kept on top.
    std::optional<int> layer;
    // The content area in root (global) coordinates, without the window manager's frame.
    std::optional<QRect> bounds;
};
