/*
 * Reads other applications' accessibility trees through libatspi, whose getters can block on a
 * request to the application. A ReadDeadline on the caller's stack sets the time limit, and
 * mayAsk() checks it before a request and shortens libatspi's timeout to fit. References that come
 * back are wrapped by adopt(), and errors are freed by takeError(). findFocused() goes from cheap
 * to costly: the remembered element, the application's index, then a bounded walk. The deadline,
 * the remembered focus and the request count are thread-local, so focus events have to be handled
 * on the thread that reads.
 */
#include "AtspiTree.h"

#include <algorithm>

namespace AtspiTree {

namespace {

// Enough for any ordinary window; a web page beyond it is searched through its own index.
constexpr int kSearchBudget = 3000;
// Spreadsheets count every cell of a sheet among its children, up to billions; nobody reads past
// the first of them.
constexpr int kMaxChildren = 1000;
// No request waits longer, deadline or not: what the platform's own messaging gives an application.
constexpr qint64 kRequestLimitMs = 500;

// Reads run on one thread, so the deadline in force is that thread's.
thread_local QDeadlineTimer currentDeadline(QDeadlineTimer::Forever);

// Events are handled by the reading thread's event loop, between its reads.
thread_local Node lastFocused;

// Only grows, so the difference of two readings tells how often a piece of work was let ask.
thread_local quint64 allowed = 0;

// The name comes from the object already held, so comparing two nodes' applications costs no
// request.
QString applicationOf(const Node& node)
{
    const AtspiObject* object = ATSPI_OBJECT(node.get());
    return object->app ? QString::fromUtf8(object->app->bus_name) : QString();
}

// GTK 4 tells "showing" of its windows only; below them an element on screen is "visible".
bool leavesShowingUntold(const Node& node)
{
    // These getters hand over strings that the caller has to free; a null one becomes an empty
    // QString.
    const auto owned = [](gchar* text) {
        const QString value = QString::fromUtf8(text);
        g_free(text);
        return value;
    };
    // Up to three requests follow, each with its own check. Running out of time gives false, and
    // the search then relies on "showing" alone.
    if (!mayAsk()) {
        return false;
    }
    // The toolkit answers for its application's root only.
    GError* failure = nullptr;
    const Node application = adopt(atspi_accessible_get_application(node.get(), &failure));
    takeError(failure);
    if (!application || !mayAsk()) {
        return false;
    }
    // GLib expects the error pointer to be null before each call, and takeError() frees the error
    // without resetting the pointer.
    failure = nullptr;
    const QString toolkit = owned(atspi_accessible_get_toolkit_name(application.get(), &failure));
    takeError(failure);
    if (toolkit.compare(QLatin1String("GTK"), Qt::CaseInsensitive) != 0 || !mayAsk()) {
        return false;
    }
    failure = nullptr;
    const QString version = owned(atspi_accessible_get_toolkit_version(application.get(), &failure));
    takeError(failure);
    // The dot matters: "4.12.1" matches, while "3.24.0" and "40.1" do not.
    return version.startsWith(QLatin1String("4."));
}

// One request fetches the whole set, however many states are wanted. False can also mean that the
// node could not be asked.
bool hasAnyState(const Node& node, const QList<AtspiStateType>& wanted)
{
    if (!mayAsk()) {
        return false;
    }
    AtspiStateSet* states = atspi_accessible_get_state_set(node.get());
    if (!states) {
        return false;
    }
    const bool contains = std::any_of(wanted.cbegin(), wanted.cend(), [states](AtspiStateType state) {
        return atspi_state_set_contains(states, state);
    });
    g_object_unref(states);
    return contains;
}

std::optional<Node> firstIndexed(const Node& root, AtspiMatchRule* rule)
{
    if (!mayAsk()) {
        return std::nullopt;
    }
    AtspiCollection* collection = atspi_accessible_get_collection_iface(root.get());
    if (!collection) {
        return std::nullopt;
    }
    GError* failure = nullptr;
    GArray* matches =
        atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &failure);
    // Read before takeError() frees the error. A failed query has to give no value, so that
    // findFocused() goes on to search, whereas an empty answer gives an empty node and ends the
    // matter there.
    const bool answered = !failure;
    takeError(failure);
    Node found;
    if (matches) {
        if (matches->len > 0) {
            found = adopt(g_array_index(matches, AtspiAccessible*, 0));
            // Only one match was asked for, but should more come, each holds a reference that
            // freeing the array does not release.
            for (guint index = 1; index < matches->len; ++index) {
                g_object_unref(g_array_index(matches, AtspiAccessible*, index));
            }
        }
        g_array_free(matches, TRUE);
    }
    g_object_unref(collection);
    return answered ? std::optional<Node>(found) : std::nullopt;
}

// The first node below `root` that has `state` and `role`, each when given.
std::optional<Node> firstIndexedMatching(const Node& root, std::optional<AtspiStateType> state,
                                         std::optional<AtspiRole> role)
{
    AtspiStateSet* states = atspi_state_set_new(nullptr);
    if (state) {
        atspi_state_set_add(states, *state);
    }
    GArray* roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
    if (role) {
        g_array_append_val(roles, *role);
    }
    // A criterion that is not given is an empty set with MATCH_NONE, which rules out no node. For
    // a role alone, the states are empty and the roles hold one entry under MATCH_ANY.
    AtspiMatchRule* rule = atspi_match_rule_new(
        states, state ? ATSPI_Collection_MATCH_ALL : ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE,
        roles, role ? ATSPI_Collection_MATCH_ANY : ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE,
        FALSE);
    const std::optional<Node> found = firstIndexed(root, rule);
    g_object_unref(rule);
    g_array_free(roles, TRUE);
    g_object_unref(states);
    return found;
}

} // namespace

// The new deadline replaces the one in force rather than combining with it, and the destructor
// puts the old one back. Objects therefore have to end in the reverse order of their making, on
// the same thread, as scopes do.
ReadDeadline::ReadDeadline(QDeadlineTimer deadline)
    : m_previous(currentDeadline)
{
    currentDeadline = deadline;
}

ReadDeadline::~ReadDeadline()
{
    currentDeadline = m_previous;
}

bool mayAsk(QString* error)
{
    const qint64 left = currentDeadline.isForever() ? kRequestLimitMs : currentDeadline.remainingTime();
    if (left <= 0) {
        if (error) {
            *error = QStringLiteral("out of time");
        }
        return false;
    }
    // With 120 ms left the request may wait 120 ms; with 2000 ms left, or no deadline, it may wait
    // 500 ms.
    const gint wait = gint(std::min(left, kRequestLimitMs));
    // The second value is libatspi's allowance for applications that have just started; it gets
    // the same limit, so that they cannot outlast the deadline.
    atspi_set_timeout(wait, wait);
    ++allowed;
    return true;
}

quint64 requestsAllowed()
{
    return allowed;
}

Node adopt(AtspiAccessible* accessible)
{
    // A shared_ptr calls its custom deleter even for a null pointer, which g_object_unref() does
    // not accept.
    return Node(accessible, [](AtspiAccessible* object) {
        if (object) {
            g_object_unref(object);
        }
    });
}

QString takeError(GError* error)
{
    if (!error) {
        return QString();
    }
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    // An error without text still gives a non-empty string, because role() tells failure from
    // success by the message.
    return message.isEmpty() ? QStringLiteral("error") : message;
}

QList<Node> children(const Node& node, QString* error)
{
    QList<Node> result;
    if (!mayAsk(error)) {
        return result;
    }
    GError* failure = nullptr;
    const gint count = atspi_accessible_get_child_count(node.get(), &failure);
    if (failure) {
        const QString message = takeError(failure);
        if (error) {
            *error = message;
        }
        return result;
    }
    // An application that stopped answering would make each further request wait out the timeout.
    for (gint index = 0; index < std::min(count, gint(kMaxChildren)) && !failure && mayAsk(); ++index) {
        // A null child without an error is skipped and the loop goes on; an error ends it and
        // keeps the children read so far.
        Node child = adopt(atspi_accessible_get_child_at_index(node.get(), index, &failure));
        if (child) {
            result.append(child);
        }
    }
    // Only frees the error: `error` stays unset when reading stops partway, and the caller gets
    // the shorter list.
    takeError(failure);
    return result;
}

bool hasState(const Node& node, AtspiStateType state)
{
    return hasAnyState(node, {state});
}

AtspiRole role(const Node& node, QString* error)
{
    if (!mayAsk(error)) {
        return ATSPI_ROLE_INVALID;
    }
    GError* failure = nullptr;
    const AtspiRole role = atspi_accessible_get_role(node.get(), &failure);
    const QString message = takeError(failure);
    if (!message.isEmpty()) {
        if (error) {
            *error = message;
        }
        return ATSPI_ROLE_INVALID;
    }
    return role;
}

Node findDescendant(const Node& root, const std::function<bool(const Node&)>& matches, int budget)
{
    // Settled once per search, since finding out the toolkit can take three requests.
    const QList<AtspiStateType> onScreen = leavesShowingUntold(root)
                                               ? QList<AtspiStateType>{ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE}
                                               : QList<AtspiStateType>{ATSPI_STATE_SHOWING};
    QList<Node> pending{root};
    while (!pending.isEmpty() && budget-- > 0 && mayAsk()) {
        Node node = pending.takeLast();
        // Tested before the on-screen check, so a node off screen can itself be the result; only
        // what lies below it is passed over.
        if (matches(node)) {
            return node;
        }
        // The root is exempt: the caller chose it, so its children are searched whatever states it
        // reports.
        if (node != root && !hasAnyState(node, onScreen)) {
            continue;
        }
        const QList<Node> below = children(node);
        // Pushed in reverse because takeLast() takes from the end: children A, B, C go in as C, B,
        // A, and A with all below it is visited before B.
        for (auto child = below.crbegin(); child != below.crend(); ++child) {
            pending.append(*child);
        }
    }
    return nullptr;
}

std::optional<Node> firstIndexedWithRole(const Node& root, AtspiRole role)
{
    return firstIndexedMatching(root, std::nullopt, role);
}

std::optional<Node> firstIndexedWithState(const Node& root, AtspiStateType state)
{
    return firstIndexedMatching(root, state, std::nullopt);
}

void rememberFocus(AtspiEvent* event, void*)
{
    if (event->source) {
        if (event->detail1 != 0) {
            // The event gives up its own reference when it is freed below, so the remembered node
            // needs one of its own.
            lastFocused = adopt(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
        } else if (lastFocused && lastFocused.get() == event->source) {
            // Only the remembered element's own loss clears it. When focus moves from A to B and
            // A's loss is reported after B's gain, B stays remembered.
            lastFocused.reset();
        }
    }
    // The listener hands over ownership of the event, so it is freed even when nothing was
    // remembered from it.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

Node findFocused(const Node& root)
{
    if (!mayAsk()) {
        return nullptr;
    }
    // The state is asked last because it alone costs a request. The check is needed since the
    // element may have lost the focus without an event having been handled yet.
    if (lastFocused && applicationOf(lastFocused) == applicationOf(root) &&
        hasState(lastFocused, ATSPI_STATE_FOCUSED)) {
        return lastFocused;
    }
    // Browsers index their trees: one request instead of thousands.
    const std::optional<Node> indexed = firstIndexedWithState(root, ATSPI_STATE_FOCUSED);
    // An empty node is returned too: the index has answered that nothing is focused, and a search
    // would only spend requests.
    if (indexed) {
        return *indexed;
    }
    return findDescendant(
        root, [](const Node& node) { return hasState(node, ATSPI_STATE_FOCUSED); }, kSearchBudget);
}

} // namespace AtspiTree
