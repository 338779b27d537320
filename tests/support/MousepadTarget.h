#pragma once

#include "SavedEditor.h"

// Runs mousepad, a GTK editor, on a new file. Unlike our own typing target it fetches a paste
// from the clipboard only after the paste chord has arrived, and it takes every key it gets as an
// editing key. What it received is read back from the file it saves.
class MousepadTarget : public SavedEditor {
public:
    MousepadTarget()
        : SavedEditor(QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), QStringLiteral("%f")})
    {
    }

    QString savedOnceItHolds(const QString& expected, X11TestKeys& keys) { return textOnceItHolds(expected, keys); }
};
