#pragma once

#include "SavedEditor.h"

// Runs mousepad, a GTK editor, on a new file. Unlike our own typing target it fetches a paste
// from the clipboard only after the paste chord has arrived, and it takes every key it gets as an
// editing key. What it received is read back from the file it saves. GNOME Text Editor (GTK 4)
// runs the same way; it inserts a paste only once its own reading of the clipboard has ended.
class MousepadTarget : public SavedEditor {
public:
    enum class Editor { mousepad, gnomeTextEditor };
    // A new instance of GNOME Text Editor of its own, not a window of one already running.
    explicit MousepadTarget(Editor editor = Editor::mousepad)
        : SavedEditor(editor == Editor::mousepad ? QStringLiteral("mousepad") : QStringLiteral("gnome-text-editor"),
                      {editor == Editor::mousepad ? QStringLiteral("--disable-server") : QStringLiteral("--standalone"),
                       QStringLiteral("%f")})
    {
    }

    QString savedOnceItHolds(const QString& expected, X11TestKeys& keys) { return textOnceItHolds(expected, keys); }
};
