#pragma once

#include "AccessibleElement.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <type_traits>

// Reads other applications' accessibility trees. An application answers each request in its own
// time, and some never do, so reads run on a thread of their own, one after the other, never on
// the caller's: elements are made, read and let go only inside a read. Each request gives up after
// half a second at most, and none is made once the read's deadline has passed.
class Accessibility {
public:
    // The production accessibility interface of this desktop session.
    static Accessibility& shared();

    virtual ~Accessibility() = default;

    // Runs `read` on the reading thread. Requests made there after `deadline` fail at once, and the
    // ones made before it wait no longer than it, so `read` ends soon after it with what it got.
    template <typename Read> QFuture<std::invoke_result_t<Read>> read(QDeadlineTimer deadline, Read read)
    {
        using Result = std::invoke_result_t<Read>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post(
            [promise, read = std::move(read)]() mutable {
                promise->addResult(read());
                promise->finish();
            },
            deadline);
        return future;
    }

    // The application element of a process. It always exists; when the process has no
    // accessibility tree, every read of it fails.
    virtual AccessibleElementPtr applicationElement(qint64 processIdentifier) = 0;

    // Follows the text insertions applications report while the returned watch (or a copy of it) lives, from a
    // moment after this call on. Each insertion costs every application a message, and an idle user's typing
    // elsewhere must not wake us, so nobody is asked outside a watch. The watch must not outlive this object.
    using InsertionWatch = std::shared_ptr<void>;
    virtual InsertionWatch watchTextInsertions() { return nullptr; }
    // The text insertions a process reported from the elements keys can reach while watched (not its labels): how many,
    // how many held a line break, how many UTF-16 units they held together, and the text of the latest ones (at most
    // kRecentInsertions), oldest first. An application that reports none (it has no accessibility, or its elements do
    // not tell) stays at zero. What was counted stays between watches.
    struct TextInsertions {
        quint64 count = 0;
        quint64 lineBreaks = 0;
        quint64 characters = 0;
        QStringList recent;
    };
    static constexpr qsizetype kRecentInsertions = 16;
    virtual TextInsertions textInsertions(qint64 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return {};
    }

    // Follows the keyboard focus inside a process while the returned watch (or a copy of it) lives: `left` runs on the
    // main thread, once, when the process reports the focus on an element outside the field that had it when the watch
    // began (a page's other input, a button). Moving within that field (Writer focuses each paragraph the caret enters)
    // is no leaving. Nothing is told where the field at the start cannot be told (the process has no accessibility).
    // The reads this takes are bounded and made on the reading thread. The watch must not outlive this object.
    using FocusWatch = std::shared_ptr<void>;
    virtual FocusWatch watchFocusedField(qint64 processIdentifier, std::function<void()> left)
    {
        Q_UNUSED(processIdentifier);
        Q_UNUSED(left);
        return nullptr;
    }

    // Whether other applications' trees can be read (nothing is asked of the user).
    virtual bool isTrusted() = 0;
    // Tries to make the trees readable; answers whether they are now.
    virtual bool requestTrust() = 0;

protected:
    // Queues `job` on the reading thread with `deadline` in force while it runs. A job that is
    // dropped instead (the reader is going away) must be destroyed, which cancels its future.
    virtual void post(std::function<void()> job, QDeadlineTimer deadline) = 0;
};
