#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>

// Records what would have been opened; opens nothing.
class FakeWorkspace : public Workspace {
public:
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    // What the next openings answer when they are acceptable.
    bool succeeds = true;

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
        return succeeds;
    }
};
