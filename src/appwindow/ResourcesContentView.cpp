/*
 * Lays out a scrolling page: a header, then cards built from a local table that pairs each card's
 * texts and symbol with a member function. A click runs that member function on the page. Four of
 * them pass the request to the link opener, which is built from the services; the tutorial one
 * runs a callback held in the services.
 */
#include "ResourcesContentView.h"

#include "PageScroll.h"
#include "ResourceLinkView.h"
#include "ui/AppStyle.h"

#include <QLabel>
#include <QVBoxLayout>

ResourcesContentView::ResourcesContentView(const AppWindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_links(services.workspace, services.logger, services.links)
{
    QVBoxLayout* column = PageScroll::fill(this)->column();

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    header->addWidget(AppStyle::centredLabel(QStringLiteral("Resources"), AppStyle::TextStyle::largeTitle));
    header->addWidget(AppStyle::centredLabel(QStringLiteral("Helpful links and documentation"),
                                             AppStyle::TextStyle::subheadline, true));
    column->addLayout(header);

    struct Link {
        QString title;
        QString subtitle;
        QString icon;
        void (ResourcesContentView::*action)();
    };
    // The order here is the order down the page. A further link needs one more row and a void
    // member function without arguments.
    const Link links[] = {
        {QStringLiteral("User Notes"),
         QStringLiteral("See update notices, video examples, and features overviews here"), QStringLiteral("doc.text"),
         &ResourcesContentView::openUserNotes},
        {QStringLiteral("Full Tutorial"), QStringLiteral("Step by step tutorial of features of Quorbelle"),
         QStringLiteral("play.rectangle"), &ResourcesContentView::openFullTutorial},
        {QStringLiteral("Email Us"), services.links.supportEmail + QStringLiteral(" - if you need anything"),
         QStringLiteral("envelope"), &ResourcesContentView::emailUs},
        {QStringLiteral("Join Our Slack Community"),
         QStringLiteral("Connect with other Quorbelle users and get support"),
         QStringLiteral("bubble.left.and.bubble.right"), &ResourcesContentView::openSlack},
        {QStringLiteral("Join Our Discord Community"), QStringLiteral("Chat with the community and share tips"),
         QStringLiteral("gamecontroller"), &ResourcesContentView::openDiscord},
    };
    auto* cards = new QVBoxLayout;
    cards->setSpacing(16);
    for (const Link& link : links) {
        auto* card = new ResourceLinkView(link.title, link.subtitle, link.icon);
        // The action is copied into the lambda because the table is a local array, gone long
        // before a card can be clicked.
        connect(card, &ResourceLinkView::clicked, this, [this, action = link.action] { (this->*action)(); });
        cards->addWidget(card);
    }
    column->addLayout(cards);
}

// No list of cards is kept, so this searches the page's whole child tree, at any depth. The
// accessible name must equal the title exactly, case included; otherwise the result is null.
ResourceLinkView* ResourcesContentView::card(const QString& title) const
{
    for (ResourceLinkView* candidate : findChildren<ResourceLinkView*>()) {
        if (candidate->accessibleName() == title) {
            return candidate;
        }
    }
    return nullptr;
}

void ResourcesContentView::openUserNotes()
{
    m_links.openUserNotes();
}

void ResourcesContentView::openFullTutorial()
{
    // Calling an empty std::function throws, so without a callback the click does nothing.
    if (m_services.openFullTutorial) {
        m_services.openFullTutorial();
    }
}

void ResourcesContentView::emailUs()
{
    m_links.emailUs();
}

void ResourcesContentView::openSlack()
{
    m_links.openSlack();
}

void ResourcesContentView::openDiscord()
{
    m_links.openDiscord();
}
