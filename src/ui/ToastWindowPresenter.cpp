#include "ToastWindowPresenter.h"

#include "ToastWindow.h"

#include <QApplication>

void ToastWindowPresenter::show(const QString& message, ToastKind kind, double duration)
{
    // Windows need a QApplication; a process without one (a command-line tool) shows nothing.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) {
        return;
    }
    QMetaObject::invokeMethod(
        application, [message, kind, duration] { (new ToastWindow(message, kind))->show(duration); },
        Qt::QueuedConnection);
}
