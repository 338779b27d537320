#pragma once

#include "platform/Workspace.h"

// The desktop's default applications through xdg-open (no shell), on X11 and Wayland alike.
class DesktopWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool showFolder(const QString& path) override;

    // Opens the address in the desktop's default application.
    static bool open(const QUrl& url);
};
