#pragma once

#include "AppWindowServices.h"
#include "LinkOpener.h"

#include <QWidget>

class ResourceLinkView;

// The Resources tab: five cards leading to help outside the application.
class ResourcesContentView : public QWidget {
    Q_OBJECT
public:
    explicit ResourcesContentView(const AppWindowServices& services, QWidget* parent = nullptr);

    void openUserNotes();
    void openFullTutorial();
    void emailUs();
    void openSlack();
    void openDiscord();

    // The card with this title.
    ResourceLinkView* card(const QString& title) const;

private:
    AppWindowServices m_services;
    LinkOpener m_links;
};
