#include "AtspiConnections.h"

#include <atomic>
#include <atspi/atspi.h>
#include <dlfcn.h>

namespace {

std::atomic<GMainContext*> watchingContext{nullptr};

} // namespace

void AtspiConnections::watchFrom(GMainContext* context)
{
    GMainContext* previous = watchingContext.exchange(g_main_context_ref(context));
    if (previous) {
        g_main_context_unref(previous);
    }
}

// Stands in for libatspi's own function, which the library calls through its exported name: the
// default context (named, or as no context) becomes the one given above.
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection* connection, GMainContext* context)
{
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto libatspiSetup = reinterpret_cast<Setup>(dlsym(RTLD_NEXT, __func__));
    GMainContext* watching = watchingContext.load();
    if (watching && (!context || context == g_main_context_default())) {
        context = watching;
    }
    libatspiSetup(connection, context);
}
