#pragma once

#include "core/ToastPresenter.h"

// Shows each message in a new ToastWindow on the main thread.
class ToastWindowPresenter : public ToastPresenter {
public:
    void show(const QString& message, ToastKind kind, double duration) override;
};
