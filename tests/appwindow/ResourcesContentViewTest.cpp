/*
 * Checks that a click on a resource card reaches the workspace with the right address and leaves
 * the right log line. A table gives each link card its expected address and texts, and both link
 * tests run over it with fresh fakes and a fresh page per row, so that no click counts for another
 * card. The tutorial card stands apart, because it calls a callback instead of opening an address.
 */
#include "PageServices.h"

#include "appwindow/ResourceLinkView.h"
#include "appwindow/ResourcesContentView.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    QString card;
    QUrl opened;
    QString openedLog;
    QString failureLog;
    // Spoils this card's setting.
    std::function<void(AppLinks&)> spoil;
};

// The expected addresses come from testLinks(), except the mail one: the page builds it from
// supportEmail, so its literal must change together with the address there. Each spoiler breaks
// one setting only. The Slack one is neither empty nor malformed but relative, without a scheme,
// so a check for an empty address alone would not catch it.
QList<LinkCase> linkCases()
{
    const AppLinks links = PageServices::testLinks();
    return {
        {QStringLiteral("User Notes"), links.userNotes, QStringLiteral("Opening User Notes"),
         QStringLiteral("Failed to create User Notes URL"), [](AppLinks& l) { l.userNotes = QUrl(); }},
        {QStringLiteral("Email Us"), QUrl(QStringLiteral("mailto:help@example.com")),
         QStringLiteral("Opening email client"), QStringLiteral("Failed to create email URL"),
         [](AppLinks& l) { l.supportEmail.clear(); }},
        {QStringLiteral("Join Our Slack Community"), links.slackInvite, QStringLiteral("Opening Slack"),
         QStringLiteral("Failed to create Slack URL"),
         [](AppLinks& l) { l.slackInvite = QUrl(QStringLiteral("slack/invite")); }},
        {QStringLiteral("Join Our Discord Community"), links.discordInvite, QStringLiteral("Opening Discord"),
         QStringLiteral("Failed to create Discord URL"), [](AppLinks& l) { l.discordInvite = QUrl(); }},
    };
}

} // namespace

TEST(ResourcesContentViewTest, EachCardOpensItsOwnLink)
{
    for (const LinkCase& c : linkCases()) {
        SCOPED_TRACE(c.card.toStdString());
        PageServices fakes;
        ResourcesContentView page(fakes.services());
        ResourceLinkView* card = page.card(c.card);
        ASSERT_NE(card, nullptr);
        card->click();
        // Comparing the whole list also catches a second opening by the same click.
        EXPECT_EQ(fakes.workspace.openedUrls, QList<QUrl>{c.opened});
        EXPECT_EQ(fakes.log.linesContaining(c.openedLog).size(), 1);
        EXPECT_TRUE(fakes.log.linesContaining(QStringLiteral("ERROR")).isEmpty());
    }
}

TEST(ResourcesContentViewTest, ASettingThatMakesNoUrlLogsAnErrorAndOpensNothing)
{
    for (const LinkCase& c : linkCases()) {
        SCOPED_TRACE(c.card.toStdString());
        PageServices fakes;
        AppLinks links = PageServices::testLinks();
        // Spoils a copy of the links before the page is made, since the page gets them through its
        // services.
        c.spoil(links);
        ResourcesContentView page(fakes.services(links));
        page.card(c.card)->click();
        EXPECT_TRUE(fakes.workspace.openedUrls.isEmpty());
        const QStringList errors = fakes.log.linesContaining(c.failureLog);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QStringLiteral("ERROR")));
        // The opening line must be missing too: it may be logged only once there is an address to
        // open.
        EXPECT_TRUE(fakes.log.linesContaining(c.openedLog).isEmpty());
    }
}

TEST(ResourcesContentViewTest, TheFullTutorialGoesThroughTheHandOff)
{
    PageServices fakes;
    ResourcesContentView page(fakes.services());
    page.card(QStringLiteral("Full Tutorial"))->click();
    EXPECT_EQ(fakes.tutorialsOpened, 1);
    EXPECT_TRUE(fakes.workspace.openedUrls.isEmpty());
}
