/*
 * Answers for a whole application of which only the process id is known. Each attribute read first
 * needs the application's node, which application() looks for among the desktop's children and
 * keeps once found. The role is then fixed, title and children are handed to an
 * X11AccessibleElement, and the focused element is looked for inside the active window. A failed
 * search stores nothing, so the next read searches again.
 */
#include "X11ApplicationElement.h"

#include "X11AccessibleElement.h"

#include <QCoreApplication>

using AtspiTree::Node;

X11ApplicationElement::X11ApplicationElement(qint64 processIdentifier)
    : m_processIdentifier(processIdentifier)
{
}

// Made from the process id alone, so it needs no bus and is the same before and after the
// application is found.
QString X11ApplicationElement::identity() const
{
    return QStringLiteral("application:") + QString::number(m_processIdentifier);
}

QStringList X11ApplicationElement::attributeNames()
{
    return {AccessibleAttribute::role, AccessibleAttribute::title, AccessibleAttribute::children,
            AccessibleAttribute::focusedWindow, AccessibleAttribute::focusedElement};
}

AccessibleValue X11ApplicationElement::attribute(const QString& name)
{
    QString error;
    const Node found = application(&error);
    if (!found) {
        return AccessibleError{error};
    }
    if (name == AccessibleAttribute::role) {
        return AccessibleRole::application;
    }
    if (name == AccessibleAttribute::focusedWindow) {
        return focusedWindow(found);
    }
    if (name == AccessibleAttribute::focusedElement) {
        // Narrows the search for the focus to the active window. Whatever kept that window from
        // being found, the caller gets the one message below.
        const AccessibleElementPtr window = AccessibleElement::element(focusedWindow(found));
        if (!window) {
            return AccessibleError{QStringLiteral("no focused window")};
        }
        return window->attribute(AccessibleAttribute::focusedElement);
    }
    if (name == AccessibleAttribute::title || name == AccessibleAttribute::children) {
        return X11AccessibleElement(found).attribute(name);
    }
    return AccessibleError{QStringLiteral("attribute not supported")};
}

Node X11ApplicationElement::application(QString* error)
{
    if (m_application) {
        return m_application;
    }
    // Asking our own process would wait for an answer only this thread could give.
    if (m_processIdentifier == QCoreApplication::applicationPid()) {
        *error = QStringLiteral("own process");
        return nullptr;
    }
    const Node desktop = AtspiTree::adopt(atspi_get_desktop(0));
    if (!desktop) {
        *error = QStringLiteral("accessibility bus not reachable");
        return nullptr;
    }
    for (const Node& candidate : AtspiTree::children(desktop, error)) {
        // Checked for each candidate because each costs a request of its own.
        if (!AtspiTree::mayAsk(error)) {
            return nullptr;
        }
        GError* failure = nullptr;
        const guint pid = atspi_accessible_get_process_id(candidate.get(), &failure);
        // The failure stays local: an application that does not answer is passed over, and its
        // message must not become the result of the search.
        AtspiTree::takeError(failure);
        if (pid > 0 && qint64(pid) == m_processIdentifier) {
            m_application = candidate;
            return m_application;
        }
    }
    // A message left by listing the desktop's children explains more than "not found", so it is
    // kept.
    if (error->isEmpty()) {
        *error = QStringLiteral("no accessible application for process ") + QString::number(m_processIdentifier);
    }
    return nullptr;
}

AccessibleValue X11ApplicationElement::focusedWindow(const Node& application)
{
    // The application's children are its top-level windows, whatever role a toolkit gives them.
    QString error;
    for (const Node& window : AtspiTree::children(application, &error)) {
        // The first window marked active wins, in the order the application lists them.
        if (AtspiTree::hasState(window, ATSPI_STATE_ACTIVE)) {
            return X11AccessibleElement::wrap(window);
        }
    }
    return AccessibleError{error.isEmpty() ? QStringLiteral("no focused window") : error};
}
