/*
 * Gives callers one shared window-based presenter, built on first use.
 */
#include "ToastPresenter.h"

#include "ToastWindowPresenter.h"

ToastPresenter& ToastPresenter::shared()
{
    static ToastWindowPresenter presenter;
    return presenter;
}
