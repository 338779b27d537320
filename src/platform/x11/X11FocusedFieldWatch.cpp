#include "X11FocusedFieldWatch.h"

#include "X11AccessibleElement.h"
#include "X11ApplicationElement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atspi/atspi.h>

namespace {

const char* const kFocused = "object:state-changed:focused";
// Telling the field of an element that took the focus: a few requests up its ancestors.
constexpr int kFieldReadLimitMs = 1000;
// No document nests its text deeper; a longer chain of editable elements is cut there.
constexpr int kMaxFieldDepth = 16;
// Nor a window its field.
constexpr int kMaxHolderDepth = 64;

} // namespace

X11FocusedFieldWatch::~X11FocusedFieldWatch()
{
    listen(false);
    if (m_listener) {
        g_object_unref(m_listener);
    }
}

void X11FocusedFieldWatch::start(quint64 id, qint64 processIdentifier, std::shared_ptr<Listener> listener)
{
    X11ApplicationElement application(processIdentifier);
    const auto focused = std::dynamic_pointer_cast<X11AccessibleElement>(
        AccessibleElement::element(application.attribute(AccessibleAttribute::focusedElement)));
    if (!focused) {
        return;
    }
    const AtspiTree::Node field = fieldOf(focused->node());
    if (!field) {
        return;
    }
    m_watches.append({id, applicationOf(focused->node()), X11AccessibleElement(field).identity(), holdersOf(field),
                      std::move(listener)});
    listen(true);
}

void X11FocusedFieldWatch::stop(quint64 id)
{
    m_watches.removeIf([id](const Watch& watch) { return watch.id == id; });
    if (m_watches.isEmpty()) {
        listen(false);
    }
}

void X11FocusedFieldWatch::listen(bool on)
{
    if (on == m_listening) {
        return;
    }
    if (!on) {
        atspi_event_listener_deregister(m_listener, kFocused, nullptr);
        m_listening = false;
        return;
    }
    if (!m_listener) {
        m_listener = atspi_event_listener_new(&X11FocusedFieldWatch::onEvent, this, nullptr);
    }
    GError* error = nullptr;
    m_listening = atspi_event_listener_register(m_listener, kFocused, &error);
    AtspiTree::takeError(error);
}

void X11FocusedFieldWatch::onEvent(AtspiEvent* event, void* watch)
{
    // Each listener gets a copy of its own to free.
    static_cast<X11FocusedFieldWatch*>(watch)->take(event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// Only an element taking the focus tells where it went; the one losing it tells nothing.
void X11FocusedFieldWatch::take(AtspiEvent* event)
{
    if (!event->source || event->detail1 == 0) {
        return;
    }
    const AtspiTree::Node source = AtspiTree::adopt(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
    const QString application = applicationOf(source);
    std::optional<QString> field;
    QList<quint64> left;
    for (const Watch& watch : std::as_const(m_watches)) {
        if (watch.application != application) {
            continue;
        }
        if (!field) {
            const AtspiTree::ReadDeadline bound{QDeadlineTimer(kFieldReadLimitMs)};
            const AtspiTree::Node node = fieldOf(source);
            field = node ? X11AccessibleElement(node).identity() : QString();
        }
        // An element that no longer answers tells nothing either.
        if (field->isEmpty() || *field == watch.field || watch.holders.contains(*field)) {
            continue;
        }
        left << watch.id;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [listener = watch.listener] {
                if (listener->watching) {
                    listener->left();
                }
            },
            Qt::QueuedConnection);
    }
    for (const quint64 id : std::as_const(left)) {
        stop(id);
    }
}

// The outermost editable element around `node` and `node` included; none when that cannot be
// told. A walk the time bound or a failed read cut short names an element inside the field, which
// would count as another field: it tells nothing.
AtspiTree::Node X11FocusedFieldWatch::fieldOf(const AtspiTree::Node& node)
{
    AtspiTree::Node field = node;
    for (int depth = 0; depth < kMaxFieldDepth; ++depth) {
        if (!AtspiTree::mayAsk()) {
            return nullptr;
        }
        GError* error = nullptr;
        AtspiTree::Node parent = AtspiTree::adopt(atspi_accessible_get_parent(field.get(), &error));
        const bool failed = error != nullptr;
        AtspiTree::takeError(error);
        if (failed) {
            return nullptr;
        }
        const bool editable = parent && AtspiTree::hasState(parent, ATSPI_STATE_EDITABLE);
        if (!AtspiTree::mayAsk()) {
            return nullptr;
        }
        if (!editable) {
            break;
        }
        field = std::move(parent);
    }
    return field;
}

// The elements that stand for the window around `field`. Only those: a page whose document takes
// the focus from the field takes the keys that follow, and they may be its shortcuts. As far as
// the reads go: a holder left out only makes its focus count as a move.
QSet<QString> X11FocusedFieldWatch::holdersOf(const AtspiTree::Node& field)
{
    QSet<QString> holders;
    AtspiTree::Node node = field;
    for (int depth = 0; depth < kMaxHolderDepth && AtspiTree::mayAsk(); ++depth) {
        GError* error = nullptr;
        node = AtspiTree::adopt(atspi_accessible_get_parent(node.get(), &error));
        AtspiTree::takeError(error);
        const AtspiRole role = node ? AtspiTree::role(node) : ATSPI_ROLE_INVALID;
        if (!node || role == ATSPI_ROLE_APPLICATION) {
            break;
        }
        if (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_ROOT_PANE ||
            role == ATSPI_ROLE_DIALOG) {
            holders.insert(X11AccessibleElement(node).identity());
        }
    }
    return holders;
}

QString X11FocusedFieldWatch::applicationOf(const AtspiTree::Node& node)
{
    const AtspiObject* object = ATSPI_OBJECT(node.get());
    return object->app && object->app->bus_name ? QString::fromUtf8(object->app->bus_name) : QString();
}
