/*
 * Keeps each toast passed to show() in a list that a test reads back through toasts(); one mutex
 * guards the list, so a service may show toasts on another thread than the one that reads them.
 */
#pragma once

#include "core/ToastPresenter.h"

#include <QList>
#include <mutex>
#include <ostream>

// Records the toasts a service shows instead of putting them on screen.
class RecordingToastPresenter : public ToastPresenter {
public:
    struct Toast {
        QString message;
        ToastKind kind;
        double duration;

        friend bool operator==(const Toast&, const Toast&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Toast& toast)
        {
            return out << '"' << toast.message.toStdString() << "\" kind " << int(toast.kind) << " for "
                       << toast.duration << " s";
        }
    };

    void show(const QString& message, ToastKind kind, double duration) override
    {
        std::lock_guard lock(m_mutex);
        m_toasts.append({message, kind, duration});
    }

    QList<Toast> toasts() const
    {
        std::lock_guard lock(m_mutex);
        // The copy is made while the lock is held.
        return m_toasts;
    }

private:
    mutable std::mutex m_mutex;
    QList<Toast> m_toasts;
};
