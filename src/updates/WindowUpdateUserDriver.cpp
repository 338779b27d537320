/*
 * Opens the updater's windows and passes the user's answers back through callbacks. The windows
 * are shown without blocking, so an answer arrives later, from the event loop. The offer dialog
 * and the up-to-date window are remembered in guarded pointers and deleted by the destructor if
 * they still exist; the error box is not remembered and deletes itself on closing.
 */
#include "WindowUpdateUserDriver.h"

#include "NoUpdateWindow.h"
#include "UpdateDialog.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

WindowUpdateUserDriver::WindowUpdateUserDriver(Workspace& workspace)
    : m_workspace(workspace)
{
}

WindowUpdateUserDriver::WindowUpdateUserDriver()
    : WindowUpdateUserDriver(Workspace::shared())
{
}

WindowUpdateUserDriver::~WindowUpdateUserDriver()
{
    // Widgets cannot outlive the application object; at the end of the process they are left.
    if (QCoreApplication::instance() != nullptr) {
        // A guarded pointer is null once its window has been deleted elsewhere, and deleting null
        // does nothing.
        delete m_dialog.data();
        delete m_noUpdateWindow.data();
    }
}

UpdateDialog* WindowUpdateUserDriver::dialog() const
{
    return m_dialog;
}

NoUpdateWindow* WindowUpdateUserDriver::noUpdateWindow() const
{
    return m_noUpdateWindow;
}

void WindowUpdateUserDriver::showUpdateFound(const Offer& offer, std::function<void()> attention,
                                             std::function<void(Choice)> answered)
{
    auto* dialog = new UpdateDialog(offer, m_workspace);
    m_dialog = dialog;
    // The dialog is also the context object of both connections, so the callbacks are dropped
    // together with it.
    QObject::connect(dialog, &UpdateDialog::attentionReceived, dialog, std::move(attention));
    QObject::connect(dialog, &UpdateDialog::answered, dialog, std::move(answered));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void WindowUpdateUserDriver::showUpdateNotFound(const QString& currentVersion)
{
    // Made on first use and kept for later checks; if it was deleted meanwhile, the pointer is
    // null and a new one is made.
    if (!m_noUpdateWindow) {
        m_noUpdateWindow = new NoUpdateWindow;
    }
    m_noUpdateWindow->present(QStringLiteral("Quorbelle ") + currentVersion +
                              QStringLiteral(" is the latest version."));
}

void WindowUpdateUserDriver::showUpdaterError(const UpdateError& error, std::function<void()> shown,
                                              std::function<void()> dismissed)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Software Update"), QString(), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The description may quote a server's words: text, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Quorbelle could not be updated.\n\n") + error.localizedDescription);
    // The signal comes for the OK button as well as for Escape or the frame's close button, so
    // `dismissed` runs either way.
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) { dismissed(); });
    box->show();
    box->raise();
    box->activateWindow();
    // As show does not wait for the user, this runs while the box is open and ahead of
    // `dismissed`.
    shown();
}
