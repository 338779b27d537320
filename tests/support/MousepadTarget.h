#pragma once

#include "ThirdPartyApplication.h"

#include <QTemporaryDir>

class X11TestKeys;

// Runs mousepad, a GTK editor, on a new file. Unlike our own typing target it fetches a paste
// from the clipboard only after the paste chord has arrived, and it takes every key it gets as an
// editing key. What it received is read back from the file it saves. GNOME Text Editor (GTK 4)
// runs the same way; it inserts a paste only once its own reading of the clipboard has ended.
class MousepadTarget {
public:
    enum class Editor { mousepad, gnomeTextEditor };
    explicit MousepadTarget(Editor editor = Editor::mousepad);
    MousepadTarget(const MousepadTarget&) = delete;
    MousepadTarget& operator=(const MousepadTarget&) = delete;

    // Starts the editor and waits until its window is in front.
    bool start();
    qint64 processIdentifier() const { return m_editor.processIdentifier(); }

    // What the editor saves, once that is `expected`. A save may come before the editor has taken
    // in the last keys: Ctrl+S is pressed on `keys` again until the file holds the text, or long
    // enough to tell that it never will.
    QString savedOnceItHolds(const QString& expected, X11TestKeys& keys);

private:
    QString filePath() const { return m_dir.filePath(QStringLiteral("note.txt")); }

    QTemporaryDir m_dir;
    ThirdPartyApplication m_editor;
};
