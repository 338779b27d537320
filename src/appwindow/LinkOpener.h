#pragma once

#include "AppLinks.h"

#include <QString>
#include <QUrl>

class Logger;
class Workspace;

// Opens the outside pages the user asked for in the default application, logging what happened
// under each page's own texts.
class LinkOpener {
public:
    LinkOpener(Workspace& workspace, Logger& logger, AppLinks links);

    void openUserNotes();
    void emailUs();
    void openSlack();
    void openDiscord();

    // An address that does not make a URL (empty, not absolute, or naming no place) logs `failure` at ERROR and
    // opens nothing; otherwise it is opened (the answer is not looked at) and `opened` logged at
    // DEBUG. `function` names the caller in the log.
    void open(const QUrl& url, const QString& failure, const QString& opened, const QString& function);

    static bool makesUrl(const QUrl& url);

private:
    Workspace& m_workspace;
    Logger& m_logger;
    AppLinks m_links;
};
