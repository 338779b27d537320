#pragma once

#include "updates/UpdateUserDriver.h"

#include <QPointer>

class NoUpdateWindow;
class UpdateDialog;
class Workspace;

// The updater's windows on this desktop: UpdateDialog for an offer, NoUpdateWindow when nothing
// is newer and a message box for a failure.
class WindowUpdateUserDriver : public UpdateUserDriver {
public:
    explicit WindowUpdateUserDriver(Workspace& workspace);
    // The desktop's workspace.
    WindowUpdateUserDriver();
    ~WindowUpdateUserDriver() override;

    void showUpdateFound(const Offer& offer, std::function<void()> attention,
                         std::function<void(Choice)> answered) override;
    void showUpdateNotFound(const QString& currentVersion) override;
    void showUpdaterError(const UpdateError& error, std::function<void()> shown,
                          std::function<void()> dismissed) override;

    UpdateDialog* dialog() const;
    NoUpdateWindow* noUpdateWindow() const;

private:
    Workspace& m_workspace;
    QPointer<UpdateDialog> m_dialog;
    QPointer<NoUpdateWindow> m_noUpdateWindow;
};
