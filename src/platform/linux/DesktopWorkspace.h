#pragma once

#include "platform/Workspace.h"

// The desktop's default applications through xdg-open (no shell), on X11 and Wayland alike.
class DesktopWorkspace : public Workspace {
public:
    bool openFile(const QString& path) override;
    bool showFolder(const QString& path) override;

private:
    bool openAddress(const QUrl& url) override;
    static bool open(const QUrl& url);
};
