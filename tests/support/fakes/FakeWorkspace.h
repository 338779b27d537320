#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records what would have been opened, once it passed the workspace's checks; opens nothing.
class FakeWorkspace : public Workspace {
public:
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    QStringList shownFolders;
    // What the next openings answer when they are acceptable.
    bool succeeds = true;
    // Runs for each opened file, as the desktop's opener would read it.
    std::function<void(const QString& path)> whenFileOpened;

    bool openFile(const QString& path) override
    {
        openedFiles.append(path);
        if (whenFileOpened) {
            whenFileOpened(path);
        }
        return succeeds;
    }
    bool showFolder(const QString& path) override
    {
        shownFolders.append(path);
        return succeeds;
    }

protected:
    bool openAddress(const QUrl& url) override
    {
        openedUrls.append(url);
        return succeeds;
    }
};
