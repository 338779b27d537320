/*
 * Plays an accessibility tree from memory and counts what is read from it. Tests build elements
 * with make, addChild and set, and put them in applications by process. Jobs given to post run on
 * one reader thread, and their deadline reaches slow elements through a thread-local variable
 * rather than an argument. Focus watches are kept weakly and fire through the event loop.
 */
#include "FakeAccessibility.h"

#include <QCoreApplication>
#include <QSet>
#include <thread>

namespace {

// One per thread, so a read outside post has no deadline, whatever the reader thread is doing.
thread_local QDeadlineTimer readDeadline(QDeadlineTimer::Forever);

// An element whose every read fails, as a process without an accessibility tree answers.
class UnreachableElement : public AccessibleElement {
public:
    QStringList attributeNames() override { return {}; }
    AccessibleValue attribute(const QString&) override { return AccessibleError{QStringLiteral("cannot complete")}; }
    QString identity() const override { return QStringLiteral("unreachable"); }
};

// Adds up the reads of an element and all it leads to through its attributes. The seen set ends
// loops, such as a parent set as an attribute, and counts a shared element once.
int countReads(const AccessibleElementPtr& element, QSet<AccessibleElement*>& seen)
{
    auto* fake = dynamic_cast<FakeAccessibleElement*>(element.get());
    if (!fake || seen.contains(fake)) {
        return 0;
    }
    seen.insert(fake);
    int total = fake->reads;
    for (const AccessibleValue& value : fake->attributes) {
        if (const auto child = AccessibleElement::element(value)) {
            total += countReads(child, seen);
        }
        for (const auto& child : AccessibleElement::elements(value).value_or(QList<AccessibleElementPtr>())) {
            total += countReads(child, seen);
        }
    }
    return total;
}

} // namespace

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::make(const QString& role)
{
    auto element = std::make_shared<FakeAccessibleElement>();
    element->attributes.insert(AccessibleAttribute::role, role);
    return element;
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::addChild(std::shared_ptr<FakeAccessibleElement> child)
{
    // Held weakly: the parent already owns the child, and two strong references would keep both
    // alive for ever. The parent itself must be held by a shared_ptr, as from make.
    child->m_parent = weak_from_this();
    m_children.append(child);
    // Published again after each child, replacing a list given through set().
    attributes.insert(AccessibleAttribute::children, m_children);
    return child;
}

FakeAccessibleElement& FakeAccessibleElement::set(const QString& name, AccessibleValue value)
{
    attributes.insert(name, std::move(value));
    return *this;
}

QStringList FakeAccessibleElement::attributeNames()
{
    ++reads;
    QStringList names = attributes.keys();
    // The parent is listed though it isn't in the attributes; an explicit one hides it and isn't
    // listed twice.
    if (!m_parent.expired() && !names.contains(AccessibleAttribute::parent)) {
        names.append(AccessibleAttribute::parent);
    }
    return names;
}

AccessibleValue FakeAccessibleElement::attribute(const QString& name)
{
    ++reads;
    // As the platform's requests do, a read gives up at the deadline of the read it is part of.
    if (answersAfter > std::chrono::milliseconds::zero()) {
        // Without a deadline remainingTime() is -1, which would look like no time left, so the
        // full delay stands in for it.
        const std::chrono::milliseconds left(readDeadline.isForever() ? answersAfter.count()
                                                                      : readDeadline.remainingTime());
        // With 50 ms left and an answer due after 200, it sleeps 50 and fails; with 300 left it
        // sleeps 200 and answers.
        std::this_thread::sleep_for(std::min(left, answersAfter));
        if (left < answersAfter) {
            return AccessibleError{QStringLiteral("out of time")};
        }
    }
    // Comes after the delay, so a read that ran out of time counts in reads but leaves no name
    // here.
    readNames.append(name);
    if (const auto found = attributes.constFind(name); found != attributes.constEnd()) {
        return *found;
    }
    if (name == AccessibleAttribute::parent) {
        if (const auto parent = m_parent.lock()) {
            return AccessibleElementPtr(parent);
        }
    }
    return AccessibleError{QStringLiteral("attribute unsupported")};
}

QString FakeAccessibleElement::identity() const
{
    return QString::number(reinterpret_cast<quintptr>(this), 16);
}

// No value means there is no index; a null element means the index found nothing. A search costs
// one read however deep it goes.
std::optional<AccessibleElementPtr> FakeAccessibleElement::indexedDescendant(const QString& role)
{
    if (!indexed) {
        return std::nullopt;
    }
    ++reads;
    return firstBelowWithRole(role);
}

// Goes depth first and leaves out the element itself: a match inside the first child comes before
// the second child. Only children from addChild are searched, which makes the cast below valid.
AccessibleElementPtr FakeAccessibleElement::firstBelowWithRole(const QString& role) const
{
    for (const AccessibleElementPtr& element : m_children) {
        const auto child = std::static_pointer_cast<FakeAccessibleElement>(element);
        if (AccessibleElement::text(child->attributes.value(AccessibleAttribute::role)) == role) {
            return child;
        }
        if (AccessibleElementPtr found = child->firstBelowWithRole(role)) {
            return found;
        }
    }
    return nullptr;
}

FakeAccessibility::FakeAccessibility()
{
    // One thread, so jobs run one at a time in the order they were posted.
    m_reader.setMaxThreadCount(1);
}

FakeAccessibility::~FakeAccessibility()
{
    // Waits for running and queued jobs, which may still use this object or its elements.
    m_reader.waitForDone();
}

void FakeAccessibility::post(std::function<void()> job, QDeadlineTimer deadline)
{
    m_reader.start([job = std::move(job), deadline] {
        // The deadline is a fixed point in time, so waiting behind other jobs uses it up as well.
        readDeadline = deadline;
        job();
        // The pool reuses its thread, so the next job mustn't inherit this deadline.
        readDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    });
}

int FakeAccessibility::totalReads() const
{
    // Shared by all applications, so an element reachable from two of them counts once.
    QSet<AccessibleElement*> seen;
    int total = 0;
    for (const auto& application : applications) {
        total += countReads(application, seen);
    }
    return total;
}

AccessibleElementPtr FakeAccessibility::applicationElement(qint64 processIdentifier)
{
    if (const auto application = applications.value(processIdentifier)) {
        return application;
    }
    // An unknown process gets an element whose reads fail, not null.
    return std::make_shared<UnreachableElement>();
}

bool FakeAccessibility::requestTrust()
{
    ++trustRequests;
    if (grantOnRequest) {
        trusted = true;
    }
    return trusted;
}

Accessibility::FocusWatch FakeAccessibility::watchFocusedField(qint64 processIdentifier, std::function<void()> left)
{
    auto watcher = std::make_shared<FocusWatcher>(FocusWatcher{processIdentifier, std::move(left)});
    // Only a weak reference is kept, so the watch ends when the caller lets go of the returned
    // one.
    m_focusWatchers.append(watcher);
    return watcher;
}

void FakeAccessibility::moveFocusToAnotherField(qint64 processIdentifier)
{
    for (const std::weak_ptr<FocusWatcher>& watched : std::as_const(m_focusWatchers)) {
        const std::shared_ptr<FocusWatcher> watcher = watched.lock();
        if (watcher && watcher->processIdentifier == processIdentifier) {
            // Queued, so the callback runs from the event loop after this call has returned.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [watched] {
                    // Looked up again, as the watch may have ended in the meantime. The lock also
                    // keeps it alive if the callback drops it.
                    if (const std::shared_ptr<FocusWatcher> watcher = watched.lock()) {
                        watcher->left();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

int FakeAccessibility::focusWatchCount() const
{
    // Ended watches stay in the list, so its size would count too many.
    return int(std::count_if(m_focusWatchers.cbegin(), m_focusWatchers.cend(),
                             [](const std::weak_ptr<FocusWatcher>& watcher) { return !watcher.expired(); }));
}
