#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QList>
#include <optional>

// Where the popup opens and how large, in the toolkit's coordinates (y grows downwards).
struct PopupPlacement {
    static constexpr int defaultWidth = 400;
    static constexpr int selectionHeight = 200;
    static constexpr int plainHeight = 120;
    static constexpr int minimumWidth = 300;
    static constexpr int minimumHeight = 120;
    static constexpr int pointerOffset = 20;
    static constexpr int screenMargin = 10;
    static constexpr QSize noScreenSize{2000, 4000};

    // The popup's top-left corner: its top edge 20 below the pointer and its left edge at it, moved
    // inside `visible` when it would stick out on the right or the left, and above the pointer when
    // there is no room below.
    static QPoint nearPointer(const QRect& visible, QPoint pointer, QSize size);

    struct Opening {
        QSize size;
        QSize minimum;
        QSize maximum;
        // The height the user chose last, when a size was stored.
        std::optional<int> lastAutoAdjustedHeight;
    };
    // The size of a new opening from the stored size (two numbers, width and height; anything
    // else is ignored). With a selection the popup can grow in both directions; without one only
    // its width can change, since there is nothing yet to show below the input.
    static Opening opening(const std::optional<QList<double>>& storedSize, bool withSelection, QSize screen);

    // The height limits once the popup shows a conversation (free) or not (fixed at `height`).
    static std::pair<int, int> heightLimits(bool isFollowUp, int height, int screenHeight);
};
