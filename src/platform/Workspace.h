#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Opens addresses and files in the user's default applications.
class Workspace {
public:
    // The production workspace of this desktop session.
    static Workspace& shared();

    virtual ~Workspace() = default;

    // Opens what openableUrl() makes of the address; false when that is nothing. Every link that
    // leaves the application goes through here, so no view that shows outside content can skip
    // the checks.
    bool openUrl(const QUrl& url);

    // Opens a local file in the application registered for its type; false when it cannot.
    virtual bool openFile(const QString& path) = 0;

    // Shows a local folder in the file manager; false when it cannot.
    virtual bool showFolder(const QString& path) = 0;

    // The address as it may leave the application: an http or https address with a host as it
    // is, a mailto address as mailLinkToOpen() lets it go. None for any other address.
    static std::optional<QUrl> openableUrl(const QUrl& url);

protected:
    // Opens an address that openableUrl() gave, in the desktop's default application.
    virtual bool openAddress(const QUrl& url) = 0;
};
