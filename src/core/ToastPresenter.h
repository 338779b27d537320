#pragma once

#include "ToastKind.h"

#include <QString>

// Shows short messages near the pointer. Services take one so tests can watch their toasts
// without a display.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;

    // Shows `message` for `duration` seconds. Callable from any thread; the toast itself is made
    // on the main thread after the caller has returned.
    virtual void show(const QString& message, ToastKind kind, double duration) = 0;
};
