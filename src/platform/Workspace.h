#pragma once

#include <QString>
#include <QUrl>

// Opens addresses and files in the user's default applications.
class Workspace {
public:
    // The production workspace of this desktop session.
    static Workspace& shared();

    virtual ~Workspace() = default;

    // Opens an http, https or mailto address; any other scheme opens nothing and answers false.
    virtual bool openUrl(const QUrl& url) = 0;

    // Opens a local file in the application registered for its type; false when it cannot.
    virtual bool openFile(const QString& path) = 0;

    // Shows a local folder in the file manager; false when it cannot.
    virtual bool showFolder(const QString& path) = 0;

    // Whether openUrl accepts this address.
    static bool isOpenableUrl(const QUrl& url);
};
