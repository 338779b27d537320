#pragma once

#include <glib.h>

// libatspi watches the bus's own connection from the context it is given, but hands the connection
// it opens to each application to the process's default context, which the main thread's event
// loop runs: the main thread would then handle that connection's replies, changing libatspi's
// caches while the reading thread reads them, and moving the connection afterwards races with a
// dispatch under way there. Once a context is given here, every connection libatspi sets up for
// the default context goes to that one instead, from its first message on.
namespace AtspiConnections {

// Takes a reference to `context`; called before libatspi starts, so its bus connection goes there too.
void watchFrom(GMainContext* context);

} // namespace AtspiConnections
