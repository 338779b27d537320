/*
 * Shows the what's-new notice unless the user defaults say it was completed, and runs a completion
 * either way. showIfNeeded() builds the window and registers it in currentWindow(); show() puts it
 * on screen at a later turn of the event loop. Continue and dismissal meet in continueHandler(),
 * which stores the key, takes the window down and then runs the completion. The references inside
 * Services must outlive the window.
 */
#include "UpdateNoticeWindow.h"

#include "UpdateNoticeView.h"
#include "core/AppSettings.h"
#include "core/UserDefaults.h"
#include "platform/ShortcutStore.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

void UpdateNoticeWindow::showIfNeeded(std::function<void()> completion)
{
    showIfNeeded(Services{UserDefaults::shared(), Workspace::shared(), AppSettings::shared().releaseNotesURL(),
                          QCoreApplication::applicationVersion(), ShortcutStore::sharedText()},
                 std::move(completion));
}

void UpdateNoticeWindow::showIfNeeded(const Services& services, std::function<void()> completion)
{
    // The completion runs inside this call here, before showIfNeeded() returns.
    if (services.defaults.boolValue(completedKey, false)) {
        if (completion) {
            completion();
        }
        return;
    }
    // A notice still up is closed first, so two are never on screen and none is left unowned.
    if (UpdateNoticeWindow* earlier = currentWindow()) {
        // The earlier notice goes without a Continue: this path neither stores the key nor runs
        // its completion.
        earlier->hide();
        earlier->deleteLater();
    }
    auto* window = new UpdateNoticeWindow(services);
    window->onNoticeComplete = std::move(completion);
    currentWindow() = window;

    window->m_updateNoticeView = new UpdateNoticeView(
        services.version, services.releaseNotesURL, services.workspace,
        ShortcutTexts::keys(services.shortcutText, ShortcutName::agentMode()), window->contentView());
    auto* layout = new QVBoxLayout(window->contentView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window->m_updateNoticeView);
    // The handlers are kept beyond this call, so they hold a pointer that turns null when the
    // window is deleted.
    const QPointer<UpdateNoticeWindow> weak(window);
    window->m_updateNoticeView->onContinue = [weak] { continueHandler(weak); };
    // Dismissing the notice is the same as Continue: it has no other way out.
    window->setDialogKeys(window->m_updateNoticeView->continueButton(), [weak] { continueHandler(weak); });
    // The size depends on the finished layout and the centring on the size, so this order must
    // hold.
    window->fitToContent();
    window->centerOnScreen();
    window->show();
}

UpdateNoticeWindow* UpdateNoticeWindow::current()
{
    return currentWindow();
}

QPointer<UpdateNoticeWindow>& UpdateNoticeWindow::currentWindow()
{
    // A QPointer, so it reads as null if the window is deleted by some other path than
    // continueHandler().
    static QPointer<UpdateNoticeWindow> window;
    return window;
}

UpdateNoticeWindow::UpdateNoticeWindow(const Services& services)
    : NoticeWindow(QSize(500, 400), 3)
    , m_services(services)
{
    setWindowTitle(windowTitleText);
}

void UpdateNoticeWindow::show()
{
    const QPointer<UpdateNoticeWindow> weak(this);
    // With the window as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [weak] {
        if (!weak) {
            return;
        }
        // Named with its class because a plain show() would come back to this method and start
        // another timer.
        weak->QWidget::show();
        weak->raise();
        weak->activateWindow();
        if (weak->m_updateNoticeView != nullptr) {
            weak->m_updateNoticeView->continueButton()->setFocus();
        }
    });
}

void UpdateNoticeWindow::continueHandler(const QPointer<UpdateNoticeWindow>& window)
{
    if (!window) {
        return;
    }
    // Stored before the completion runs, so a showIfNeeded() called from there with the same
    // defaults finds the notice completed.
    window->m_services.defaults.setBool(completedKey, true);
    window->hide();
    // A notice that has been replaced must not clear the entry of its successor.
    if (currentWindow() == window) {
        currentWindow() = nullptr;
    }
    // Deleted after the click that got here has returned.
    window->deleteLater();
    // Still valid to read, as deleteLater() merely posts the deletion.
    if (window->onNoticeComplete) {
        window->onNoticeComplete();
    }
}
