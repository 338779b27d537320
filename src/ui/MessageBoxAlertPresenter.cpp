/*
 * Shows an alert in a message box, blocks until it is closed and returns the position of the
 * clicked button in the alert's list.
 */
#include "MessageBoxAlertPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int MessageBoxAlertPresenter::runModal(const Alert& alert)
{
    QMessageBox box(alert.isWarning ? QMessageBox::Warning : QMessageBox::Information, QApplication::applicationName(),
                    alert.messageText);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    // The first button answers Return; the others (such as "Cancel") also answer Escape.
    for (const QString& title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.constFirst()));
    box.exec();
    // Gives -1 for an alert without buttons, where QMessageBox adds an OK of its own.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}
