#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QMap>
#include <QThreadPool>
#include <atomic>
#include <chrono>

// One element of an in-memory accessibility tree. Attributes are set directly; "AXChildren" and
// "AXParent" follow the links made by addChild(). Every read is counted.
class FakeAccessibleElement : public AccessibleElement, public std::enable_shared_from_this<FakeAccessibleElement> {
public:
    static std::shared_ptr<FakeAccessibleElement> make(const QString& role);

    QMap<QString, AccessibleValue> attributes;
    // How long each read of the element takes: an application busy with something else. A read
    // that would end after its read's deadline fails there.
    std::chrono::milliseconds answersAfter{0};
    // Atomic: a test may look while a read runs on the reading thread.
    std::atomic<int> reads = 0;
    // The attributes read, in order.
    QStringList readNames;
    // Whether the element answers for its subtree through an index, as a browser's tree does; each
    // answer counts as one read of the element.
    bool indexed = false;

    // Links `child` below this element and answers it.
    std::shared_ptr<FakeAccessibleElement> addChild(std::shared_ptr<FakeAccessibleElement> child);
    std::shared_ptr<FakeAccessibleElement> addChild(const QString& role) { return addChild(make(role)); }
    FakeAccessibleElement& set(const QString& name, AccessibleValue value);

    QStringList attributeNames() override;
    AccessibleValue attribute(const QString& name) override;
    QString identity() const override;
    std::optional<AccessibleElementPtr> indexedDescendant(const QString& role) override;

private:
    // Depth first, without reading anything.
    AccessibleElementPtr firstBelowWithRole(const QString& role) const;

    QList<AccessibleElementPtr> m_children;
    std::weak_ptr<FakeAccessibleElement> m_parent;
};

// Applications by process identifier; an unknown process fails every read, like one without a
// tree. Reads run on a thread of their own, one after the other, as the real ones do.
class FakeAccessibility : public Accessibility {
public:
    FakeAccessibility();
    ~FakeAccessibility() override;

    QHash<qint64, std::shared_ptr<FakeAccessibleElement>> applications;
    bool trusted = true;
    bool grantOnRequest = true;
    int trustRequests = 0;

    // The total of reads of every element reachable from the applications.
    int totalReads() const;

    AccessibleElementPtr applicationElement(qint64 processIdentifier) override;
    FocusWatch watchFocusedField(qint64 processIdentifier, std::function<void()> left) override;
    // The process reports the focus on another field: its live focus watches are told, a moment
    // later on the main thread, as the real ones are.
    void moveFocusToAnotherField(qint64 processIdentifier);
    // How many focus watches live.
    int focusWatchCount() const;
    bool isTrusted() override { return trusted; }
    bool requestTrust() override;

protected:
    void post(std::function<void()> job, QDeadlineTimer deadline) override;

private:
    struct FocusWatcher {
        qint64 processIdentifier = 0;
        std::function<void()> left;
    };
    QList<std::weak_ptr<FocusWatcher>> m_focusWatchers;
    QThreadPool m_reader;
};
