#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <atspi/atspi.h>
#include <functional>
#include <memory>
#include <optional>

// Small helpers over libatspi: owned references, errors as text, and bounded searches, so a huge
// tree (a browser's page) never costs more than a fixed number of requests.
namespace AtspiTree {

using Node = std::shared_ptr<AtspiAccessible>;

// The deadline of the read running on this thread: while one is in force, no request is made
// after it and none waits beyond it (nor beyond half a second).
class ReadDeadline {
public:
    explicit ReadDeadline(QDeadlineTimer deadline);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline&) = delete;
    ReadDeadline& operator=(const ReadDeadline&) = delete;

private:
    QDeadlineTimer m_previous;
};

// Whether the next request may still be made; when it may, its wait is bounded by what is left of
// the deadline. When not, `error` says so.
bool mayAsk(QString* error = nullptr);

// How many times this thread has been let ask: at least as many as the requests it made.
quint64 requestsAllowed();

// Takes over one reference (libatspi's getters return new references).
Node adopt(AtspiAccessible* accessible);

// The message of a libatspi error, which is freed; empty when there was none.
QString takeError(GError* error);

// The first children (at most a thousand), up to the first that cannot be read.
QList<Node> children(const Node& node, QString* error = nullptr);
bool hasState(const Node& node, AtspiStateType state);
AtspiRole role(const Node& node, QString* error = nullptr);

// The first node (the root itself included), depth first, for which `matches` holds, visiting
// at most `budget` nodes and descending only into nodes on screen.
Node findDescendant(const Node& root, const std::function<bool(const Node&)>& matches, int budget);

// The first node below `root`, in the order of its tree, with the role or the state given, as the
// application's own index (its Collection) finds it: one request instead of a search. Absent when
// the application keeps no index or did not answer; an empty node when the index holds no such node.
std::optional<Node> firstIndexedWithRole(const Node& root, AtspiRole role);
std::optional<Node> firstIndexedWithState(const Node& root, AtspiStateType state);

// Keeps the element that an application last said took the focus (an "object:state-changed:focused"
// event, which the listener hands over), so that finding it again costs one request instead of a
// search of its window.
void rememberFocus(AtspiEvent* event, void* unused);

// The focused node inside `root`'s application: the element remembered from its focus event while
// it still says it has the focus, else the one the window's index finds, else the first a search
// of the window meets.
Node findFocused(const Node& root);

} // namespace AtspiTree
