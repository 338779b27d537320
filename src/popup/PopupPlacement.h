#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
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

    // The height limits once the popup shows a conversation (free, but never below what its content
    // needs) or not (fixed at `height`).
    static std::pair<int, int> heightLimits(bool isFollowUp, int height, int screenHeight, int contentMinimum);

    // What the popup's content asks for at its current width: the height that shows it as laid
    // out, and the least height that still shows all of it.
    struct Content {
        int fitting = 0;
        int minimum = 0;
    };
    // The frame the popup's height is fitted to, its top edge kept: the content's height when
    // `fitToContent`, else the height the user chose last (the content's without one); none when
    // that height is within 1 of the current one. Never lower than the content's minimum, so the
    // lower panel is not cut off and a transcript keeps its room, whatever height the user chose;
    // never higher than the visible frame, and moved up when its bottom would leave it.
    static std::optional<QRect> fittedFrame(const QRect& frame, Content content, bool fitToContent,
                                            std::optional<int> lastAutoAdjustedHeight,
                                            const std::optional<QRect>& visible);
};
