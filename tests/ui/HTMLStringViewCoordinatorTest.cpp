/*
 * Sends script messages to the coordinator and checks which ones become a paste, an opened link, a
 * selection callback or just a log line. A message is checked as soon as it arrives, but pastes
 * and links are queued and run when the event loop next turns, so these tests call processEvents()
 * before looking at results. Selections reach their callback directly. The callbacks append to
 * local lists and the fake workspace records opened links, so nothing leaves the process.
 */
#include "ui/HTMLStringViewCoordinator.h"
#include "CapturedLog.h"
#include "TypingTarget.h"
#include "fakes/FakeWorkspace.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// One message with its full expected effect: both lists are compared whole, so an empty list means
// that action must not happen.
struct MessageCase {
    const char* name;
    QVariant body;
    QList<int> pastedTurns;
    QList<QUrl> openedUrls;
    const char* logged; // a line that must be logged, or nullptr for none
};

// Builds a body with a single entry. A default QVariant as the value gives a key that is present
// but holds null.
QVariantMap map(const char* key, const QVariant& value)
{
    return QVariantMap{{QString::fromLatin1(key), value}};
}

TEST(HTMLStringViewCoordinatorTest, MessagesAreCheckedBeforeTheyAct)
{
    // A turn index may be an integer or a double with a whole value, so 2.0 gives turn 2 while
    // 1.5, text and null are refused. Links open for https and mailto, not for file or javascript.
    // Mail fields are matched by decoded name in any letter case: Subject, cc, bcc, to and body
    // stay, while ATTACHMENT, %61ttach, x-mailer and the fragment go. When no field is left the
    // question mark goes too.
    const QList<MessageCase> cases{
        {"agentPasteHandler", map("turnIndex", 2.0), {2}, {}, nullptr},
        {"agentPasteHandler", map("turnIndex", 2), {2}, {}, nullptr},
        {"agentPasteHandler",
         map("turnIndex", 1.5),
         {},
         {},
         "Could not parse agentPasteHandler message body for turnIndex: {\"turnIndex\":1.5}"},
        {"agentPasteHandler", map("turnIndex", QStringLiteral("2")), {}, {}, "Could not parse agentPasteHandler"},
        {"agentPasteHandler", map("turnIndex", QVariant()), {}, {}, "Could not parse agentPasteHandler"},
        {"agentPasteHandler", QStringLiteral("2"), {}, {}, "Could not parse agentPasteHandler"},
        {"linkClickHandler",
         map("url", QStringLiteral("https://example.com/a?b=1&c=2")),
         {},
         {QUrl("https://example.com/a?b=1&c=2")},
         "Link clicked, opening URL: https://example.com/a?b=1&c=2"},
        {"linkClickHandler",
         map("url", QStringLiteral("mailto:someone@example.com")),
         {},
         {QUrl("mailto:someone@example.com")},
         nullptr},
        // A mail link keeps its addresses and what fills in the message, nothing that attaches.
        {"linkClickHandler",
         map("url", QStringLiteral("mailto:x@example.com?attach=file:///etc/passwd&body=hi")),
         {},
         {QUrl("mailto:x@example.com?body=hi")},
         nullptr},
        {"linkClickHandler",
         map("url", QStringLiteral("mailto:a@example.com,b@example.com?Subject=Hi%20there&ATTACHMENT=/etc/passwd"
                                   "&cc=c@example.com&%61ttach=/etc/shadow&bcc=d@example.com&to=e@example.com"
                                   "&x-mailer=y&body=one%0Atwo#fragment")),
         {},
         {QUrl("mailto:a@example.com,b@example.com?Subject=Hi%20there&cc=c@example.com&bcc=d@example.com"
               "&to=e@example.com&body=one%0Atwo")},
         nullptr},
        {"linkClickHandler",
         map("url", QStringLiteral("mailto:x@example.com?attachment=/etc/passwd")),
         {},
         {QUrl("mailto:x@example.com")},
         nullptr},
        {"linkClickHandler", map("url", QStringLiteral("file:///etc/passwd")), {}, {}, "Link not opened"},
        {"linkClickHandler", map("url", QStringLiteral("javascript:alert(1)")), {}, {}, "Link not opened"},
        {"linkClickHandler",
         map("url", QStringLiteral("http://exa mple.com")),
         {},
         {},
         "Could not parse linkClickHandler message body or URL: {\"url\":\"http://exa mple.com\"}"},
        {"linkClickHandler",
         map("href", QStringLiteral("https://example.com")),
         {},
         {},
         "Could not parse linkClickHandler message body or URL"},
        {"linkClickHandler", map("url", 7), {}, {}, "Could not parse linkClickHandler message body or URL"},
        {"somethingElse", map("a", 1), {}, {}, "Received unexpected JS message: somethingElse with body: {\"a\":1}"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.name), c.body.toString()).toStdString());
        // Each row gets its own log, workspace and coordinator, so the counts below cannot pick up
        // an earlier row's effects.
        CapturedLog log;
        FakeWorkspace workspace;
        QList<int> pasted;
        HTMLStringViewCoordinator coordinator(workspace, log.logger(), [&](int index) { pasted.append(index); });
        coordinator.didReceive(QString::fromLatin1(c.name), c.body);
        // Both actions wait until the page's event has been handled.
        EXPECT_TRUE(pasted.isEmpty());
        EXPECT_TRUE(workspace.openedUrls.isEmpty());
        // Runs the queued action. The two checks above would fail if the coordinator acted inside
        // didReceive().
        QCoreApplication::processEvents();
        EXPECT_EQ(pasted, c.pastedTurns);
        EXPECT_EQ(workspace.openedUrls, c.openedUrls);
        // The expected text may be just a part of the line, but exactly one line must contain it.
        // For rows with nullptr the log is not examined.
        if (c.logged) {
            EXPECT_EQ(log.linesContaining(QString::fromUtf8(c.logged)).size(), 1);
        }
    }
}

TEST(HTMLStringViewCoordinatorTest, WithoutAPasteHandlerThePageHasNoneAndAStrayMessageIsAWarning)
{
    CapturedLog log;
    FakeWorkspace workspace;
    HTMLStringViewCoordinator coordinator(workspace, log.logger());
    // The paste handler is offered to the page only when a callback was given, so a page without
    // one cannot find it. The names are compared in order.
    EXPECT_EQ(coordinator.handlerNames(), (QStringList{"linkClickHandler", "selectionHandler"}));
    // The body is valid here, turn 0 included, so the missing callback alone causes the warning.
    coordinator.didReceive(QStringLiteral("agentPasteHandler"), map("turnIndex", 0));
    const QStringList lines = log.linesContaining(
        QStringLiteral("HTMLStringView received agentPasteHandler JS message but viewModel is nil."));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("WARNING")));

    HTMLStringViewCoordinator withPaste(workspace, log.logger(), [](int) {});
    EXPECT_EQ(withPaste.handlerNames(), (QStringList{"linkClickHandler", "selectionHandler", "agentPasteHandler"}));
}

TEST(HTMLStringViewCoordinatorTest, OnlyTextSelectionsReachTheCallback)
{
    CapturedLog log;
    FakeWorkspace workspace;
    QStringList selections;
    // The empty third argument leaves out the paste callback so that the fourth can be given.
    HTMLStringViewCoordinator coordinator(workspace, log.logger(), {},
                                          [&](const QString& text) { selections.append(text); });
    coordinator.didReceive(QStringLiteral("selectionHandler"), QStringLiteral("words"));
    // An empty string is still text and is passed on, which lets the receiver learn that the
    // selection was cleared. The number and the map after it are dropped.
    coordinator.didReceive(QStringLiteral("selectionHandler"), QString(""));
    coordinator.didReceive(QStringLiteral("selectionHandler"), 12);
    coordinator.didReceive(QStringLiteral("selectionHandler"), QVariantMap{});
    EXPECT_EQ(selections, (QStringList{"words", ""}));
    // Dropped selection messages leave no trace in the log, unlike malformed paste or link
    // messages.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("selection")).isEmpty());
}

TEST(HTMLStringViewCoordinatorTest, AnActionAskedOfAGoneViewNeverRuns)
{
    CapturedLog log;
    FakeWorkspace workspace;
    QList<int> pasted;
    auto coordinator =
        std::make_unique<HTMLStringViewCoordinator>(workspace, log.logger(), [&](int index) { pasted.append(index); });
    // Both messages are valid, so each queues an action that would run if the coordinator lived
    // on.
    coordinator->didReceive(QStringLiteral("agentPasteHandler"), map("turnIndex", 1));
    coordinator->didReceive(QStringLiteral("linkClickHandler"), map("url", QStringLiteral("https://example.com")));
    // Destroyed before the event loop turns: the queued actions must go with it, as the callback
    // and the workspace might otherwise be used after the view is gone.
    coordinator.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

} // namespace
