#pragma once

#include <QString>
#include <memory>

class X11TestKeys;

// An installed application of another maker that a desktop test writes into as the user's front
// window (an editor, a terminal, a page in a browser), and reads back from.
class WritableApplication {
public:
    virtual ~WritableApplication() = default;

    // Starts it on an empty document and waits until the field that takes the keys is in front.
    virtual bool start() = 0;
    virtual qint64 processIdentifier() const = 0;
    // What the document holds, once that is `expected`, or after long enough to tell that it never
    // will. `keys` is the user's keyboard, for an application that must be told to save.
    virtual QString textOnceItHolds(const QString& expected, X11TestKeys& keys) = 0;
    // Whether it takes a paste key; a terminal that takes none gets pasted text typed.
    virtual bool takesPasteKey() const { return true; }
    // Types `word` (lower-case letters) into the empty document and highlights it as the user
    // would: Shift+Home. A terminal, which has no key for it, gets a double-click on it.
    virtual void typeHighlighted(const QString& word, X11TestKeys& keys);
    // Takes the highlight away and leaves its text: an arrow key in a document, a click beside the
    // word in a terminal.
    virtual void dropHighlight(X11TestKeys& keys);
    // Whether a highlight made with keys becomes the desktop's highlighted text (the X primary
    // selection); a Qt editor makes only a highlight made with the mouse that.
    virtual bool publishesKeyHighlights() const { return true; }

    // The application of the desktop tests named `name`: "mousepad", "gnome-text-editor",
    // "featherpad", "writer", "xterm", "rxvt-unicode", "xfce4-terminal", "chromium-textarea",
    // "chromium-contenteditable". Null for any other name.
    static std::unique_ptr<WritableApplication> named(const QString& name);
};
