#include "AtspiTree.h"

#include <algorithm>

namespace AtspiTree {

namespace {

// Enough for any ordinary window; a web page beyond it is searched through its own index.
constexpr int kSearchBudget = 3000;
// Spreadsheets count every cell of a sheet among its children, up to billions; nobody reads past
// the first of them.
constexpr int kMaxChildren = 1000;

} // namespace

Node adopt(AtspiAccessible* accessible)
{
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
    return message.isEmpty() ? QStringLiteral("error") : message;
}

QList<Node> children(const Node& node, QString* error)
{
    QList<Node> result;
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
    for (gint index = 0; index < std::min(count, gint(kMaxChildren)) && !failure; ++index) {
        Node child = adopt(atspi_accessible_get_child_at_index(node.get(), index, &failure));
        if (child) {
            result.append(child);
        }
    }
    takeError(failure);
    return result;
}

bool hasState(const Node& node, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(node.get());
    if (!states) {
        return false;
    }
    const bool contains = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return contains;
}

AtspiRole role(const Node& node, QString* error)
{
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
    QList<Node> pending{root};
    while (!pending.isEmpty() && budget-- > 0) {
        Node node = pending.takeLast();
        if (matches(node)) {
            return node;
        }
        if (node != root && !hasState(node, ATSPI_STATE_SHOWING)) {
            continue;
        }
        const QList<Node> below = children(node);
        for (auto child = below.crbegin(); child != below.crend(); ++child) {
            pending.append(*child);
        }
    }
    return nullptr;
}

Node findFocused(const Node& root)
{
    // Browsers index their trees: one request instead of thousands.
    if (AtspiCollection* collection = atspi_accessible_get_collection_iface(root.get())) {
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
        AtspiMatchRule* rule =
            atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
                                 ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
        GError* failure = nullptr;
        GArray* matches =
            atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &failure);
        const bool answered = !failure;
        takeError(failure);
        Node found;
        if (matches) {
            if (matches->len > 0) {
                found = adopt(g_array_index(matches, AtspiAccessible*, 0));
                for (guint index = 1; index < matches->len; ++index) {
                    g_object_unref(g_array_index(matches, AtspiAccessible*, index));
                }
            }
            g_array_free(matches, TRUE);
        }
        g_object_unref(rule);
        g_object_unref(states);
        g_object_unref(collection);
        if (answered) {
            return found;
        }
    }
    return findDescendant(
        root, [](const Node& node) { return hasState(node, ATSPI_STATE_FOCUSED); }, kSearchBudget);
}

} // namespace AtspiTree
