#pragma once

#include "AtspiTree.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// Tells when a process reports the focus on an element outside the field that had it when a watch
// began. A field is the outermost editable element around the focused one, so the focus moving
// along a document's paragraphs stays in it while a page's other input is another field. The
// element that stands for the window around the field (its frame, its root pane) is no other
// field: a window that gets the keyboard back (after a grab, say) focuses it for a moment before
// the field again. Lives on the accessibility reading thread: every call, and the events, come
// there.
class X11FocusedFieldWatch {
public:
    // Whom a watch tells, on the main thread. `watching` is cleared there when the watch ends, so
    // that a leave already on its way is dropped.
    struct Listener {
        std::function<void()> left;
        bool watching = true;
    };

    X11FocusedFieldWatch() = default;
    ~X11FocusedFieldWatch();
    X11FocusedFieldWatch(const X11FocusedFieldWatch&) = delete;
    X11FocusedFieldWatch& operator=(const X11FocusedFieldWatch&) = delete;

    // Reads the field of the process's focused element now and follows the focus from there; a
    // process whose focused element cannot be read is not followed.
    void start(quint64 id, qint64 processIdentifier, std::shared_ptr<Listener> listener);
    void stop(quint64 id);

private:
    struct Watch {
        quint64 id = 0;
        // The bus name of the process's application, which its events carry.
        QString application;
        QString field;
        // The elements that stand for the window around the field.
        QSet<QString> holders;
        std::shared_ptr<Listener> listener;
    };

    static void onEvent(AtspiEvent* event, void* watch);
    void take(AtspiEvent* event);
    void listen(bool on);
    static AtspiTree::Node fieldOf(const AtspiTree::Node& node);
    static QSet<QString> holdersOf(const AtspiTree::Node& field);
    static QString applicationOf(const AtspiTree::Node& node);

    AtspiEventListener* m_listener = nullptr;
    bool m_listening = false;
    QList<Watch> m_watches;
};
