#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records what would have been opened; opens nothing.
class FakeWorkspace : public Workspace {
public:
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    QStringList shownFolders;
    // What the next openings answer when they are acceptable.
    bool succeeds = true;
    // Runs for each opened file, as the desktop's opener would read it.
    std::function<void(const QString& path)> whenFileOpened;

    bool openUrl(const QUrl& url) override
    {
        if (!isOpenableUrl(url))
            return false;
        openedUrls.append(url);
        return succeeds;
    }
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
};
