#pragma once

#include <QList>
#include <QString>
#include <atspi/atspi.h>
#include <functional>
#include <memory>

// Small helpers over libatspi: owned references, errors as text, and bounded searches, so a huge
// tree (a browser's page) never costs more than a fixed number of requests.
namespace AtspiTree {

using Node = std::shared_ptr<AtspiAccessible>;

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

// The focused node inside `root`.
Node findFocused(const Node& root);

} // namespace AtspiTree
