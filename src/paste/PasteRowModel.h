#pragma once

#include "PasteData.h"

#include <QString>

// What one row of the result list shows, worked out from its entry and place in the list.
struct PasteRowModel {
    enum class PasteStyle {
        // The first row, ready: the one the paste shortcut takes when its key sorts first.
        primary,
        secondary,
        // Not ready yet: the button is disabled.
        processing,
    };

    // The window title (or the application's name when the title is unknown), cut to 12
    // characters and "...".
    QString title;
    // The hint, or "Paste content"; the row cuts it at its tail and shows it whole as tool tip.
    QString hint;
    QString pasteTitle;
    bool pasteEnabled = false;
    PasteStyle pasteStyle = PasteStyle::processing;

    static PasteRowModel make(const PasteData& entry, int index);
};
