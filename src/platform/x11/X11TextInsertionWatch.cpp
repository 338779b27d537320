#include "X11TextInsertionWatch.h"

#include <atspi/atspi.h>

namespace {

const char* const kInserted = "object:text-changed:insert";

} // namespace

void X11TextInsertionWatch::start()
{
    if (m_listening) {
        return;
    }
    if (!m_listener) {
        m_listener = atspi_event_listener_new(&X11TextInsertionWatch::onEvent, this, nullptr);
    }
    GError* error = nullptr;
    m_listening = atspi_event_listener_register(m_listener, kInserted, &error);
    g_clear_error(&error);
}

void X11TextInsertionWatch::stop()
{
    if (!m_listening) {
        return;
    }
    atspi_event_listener_deregister(m_listener, kInserted, nullptr);
    m_listening = false;
}

X11TextInsertionWatch::~X11TextInsertionWatch()
{
    stop();
    if (m_listener) {
        g_object_unref(m_listener);
    }
}

void X11TextInsertionWatch::onEvent(AtspiEvent* event, void* watch)
{
    // Each listener gets a copy of its own to free.
    static_cast<X11TextInsertionWatch*>(watch)->take(event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void X11TextInsertionWatch::take(AtspiEvent* event)
{
    const qint64 process = processOf(event);
    if (process <= 0 || !isTypedInto(event)) {
        return;
    }
    QString text;
    if (G_VALUE_HOLDS_STRING(&event->any_data)) {
        text = QString::fromUtf8(g_value_get_string(&event->any_data));
    }
    const QMutexLocker lock(&m_mutex);
    Accessibility::TextInsertions& insertions = m_byProcess[process];
    ++insertions.count;
    insertions.characters += text.size();
    if (text.contains(u'\n')) {
        ++insertions.lineBreaks;
    }
    insertions.recent.append(text);
    if (insertions.recent.size() > Accessibility::kRecentInsertions) {
        insertions.recent.removeFirst();
    }
}

// Applications insert text into their own labels too: LibreOffice changes its word count and the
// name of its undo item with every word typed. Only text that keys can reach counts, that of an
// editable element or of the one with the focus (a terminal's screen is not editable). An
// element whose states cannot be read in time is taken as it comes, as before they were asked.
bool X11TextInsertionWatch::isTypedInto(AtspiEvent* event)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(event->source);
    const bool typedInto = takesKeys(states);
    if (states) {
        g_object_unref(states);
    }
    return typedInto;
}

bool X11TextInsertionWatch::takesKeys(AtspiStateSet* states)
{
    // A call that fails or runs out of time is answered with a set of "defunct" alone, never null.
    return !states || atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT) ||
           atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) ||
           atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
}

qint64 X11TextInsertionWatch::processOf(AtspiEvent* event)
{
    if (!event->source) {
        return 0;
    }
    AtspiApplication* application = ATSPI_OBJECT(event->source)->app;
    const QString busName = application && application->bus_name ? QString::fromUtf8(application->bus_name) : QString();
    if (busName.isEmpty()) {
        return 0;
    }
    if (const auto known = m_processes.constFind(busName); known != m_processes.cend()) {
        return *known;
    }
    GError* error = nullptr;
    const qint64 process = atspi_accessible_get_process_id(event->source, &error);
    g_clear_error(&error);
    m_processes.insert(busName, process);
    return process;
}
