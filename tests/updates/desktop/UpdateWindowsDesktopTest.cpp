/*
 * Drives the update windows on a live desktop with clicks, key presses and a drag, and checks what
 * shows, what is stored and which addresses reach the FakeWorkspace. The notice tests hand a
 * bundle of services to UpdateNoticeWindow::showIfNeeded and follow the window through current().
 * The dialog tests build an offer, give it to an UpdateDialog and read either its answered signal
 * or the opened addresses. Showing, focus and deletion pass through the event loop, so the tests
 * wait for a condition before they look, while effects due at once are checked right after the
 * action.
 */
#include "DeclaredPictures.h"
#include "QtPrinters.h"
#include "ShortcutKeysAsShipped.h"
#include "ShownText.h"
#include "TestEnvironment.h"
#include "UnwrittenPipe.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "core/UserDefaults.h"
#include "fakes/FakeWorkspace.h"
#include "platform/OutsidePicture.h"
#include "ui/FocusRing.h"
#include "updates/CopyableTextField.h"
#include "updates/NoUpdateWindow.h"
#include "updates/UpdateDialog.h"
#include "updates/UpdateNoticeView.h"
#include "updates/UpdateNoticeWindow.h"
#include "updates/WindowUpdateUserDriver.h"

#include "X11TestPointer.h"
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The address behind the notice's link; tests compare it with what arrives in
// workspace.openedUrls.
const QUrl releaseNotes(QStringLiteral("https://docs.example.com/user-notes/v1.16"));

// Saves what a window shows next to the test binary, for a look by eye.
void screenshot(QWidget* window, const char* name)
{
    // An image of the same name from an earlier run is overwritten. The result of saving is not
    // looked at, so the pictures have no say in whether a test passes.
    window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QLatin1String(name) +
                        QStringLiteral(".png"));
}

} // namespace

// Holds what a notice borrows while it is up: the defaults, the workspace and the counter its
// completion adds to. The notice is reached through the static current(), so one left over from a
// test has to be ended here, or the next test would find it.
class UpdateNoticeDesktopTest : public ::testing::Test {
protected:
    ~UpdateNoticeDesktopTest() override
    {
        // The body of a destructor runs before the members are destroyed, so a notice still up
        // goes while the defaults and the workspace it was given exist. A plain delete acts at
        // once, without waiting for the event loop.
        if (UpdateNoticeWindow* window = UpdateNoticeWindow::current()) {
            delete window;
        }
    }

    UpdateNoticeWindow::Services services(const QString& version = QStringLiteral("1.16.1"))
    {
        return UpdateNoticeWindow::Services{defaults, workspace, releaseNotes, version, shortcutKeysAsShipped()};
    }

    // Where completedKey is stored; once it is true, showIfNeeded shows no notice.
    UserDefaults defaults{TestEnvironment::home() + QStringLiteral("/Quorbelle.conf")};
    FakeWorkspace workspace;
    // Counts the runs of the completion. The lambdas reach it through this, so no notice may
    // outlive the fixture.
    int completions = 0;
};

TEST_F(UpdateNoticeDesktopTest, ACompletedNoticeRunsTheCompletionAtOnceAndShowsNothing)
{
    defaults.setBool(UpdateNoticeWindow::completedKey, true);

    UpdateNoticeWindow::showIfNeeded(services(), [this] { ++completions; });

    // Nothing waits in between: with the key set, the completion runs inside the call itself.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(UpdateNoticeWindow::current(), nullptr);
}

TEST_F(UpdateNoticeDesktopTest, TheNoticeComesUpAfterTheCallAndContinueEndsItForGood)
{
    UpdateNoticeWindow::showIfNeeded(services(), [this] { ++completions; });
    // The window deletes itself after it is answered. The QPointer turns null at that moment, so
    // the test can wait for the deletion without touching freed memory.
    QPointer<UpdateNoticeWindow> window = UpdateNoticeWindow::current();
    ASSERT_NE(window, nullptr);
    // The call creates the window but leaves showing it to the event loop, so it exists and is
    // hidden until the wait below lets events run.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("What's New in Quorbelle"));
    EXPECT_EQ(window->updateNoticeView()->titleLabel()->text(), QStringLiteral("Welcome to Version 1.16.1 🎉"));
    // The window is larger than the card it draws: at least 500 by 400 for the card, plus the
    // offset of the shadow once in each direction.
    EXPECT_GE(window->width(), 500 + NoticeWindow::shadowOffset);
    EXPECT_GE(window->height(), 400 + NoticeWindow::shadowOffset);
    // It takes the keyboard: the user can press Continue with Space.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
    screenshot(window, "update-notice");

    QTest::mouseClick(window->updateNoticeView()->continueButton(), Qt::LeftButton);

    // The stored key, the completion and the cleared current() are all due before the click
    // returns. Only the deletion is left to the event loop, which is why the next check but two
    // waits.
    EXPECT_EQ(defaults.boolValue(UpdateNoticeWindow::completedKey), true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(UpdateNoticeWindow::current(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    // The key stored by Continue is now found, so this call runs its completion at once, taking
    // the count from 1 to 2, and makes no window.
    UpdateNoticeWindow::showIfNeeded(services(), [this] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(UpdateNoticeWindow::current(), nullptr);
}

TEST_F(UpdateNoticeDesktopTest, ASecondNoticeReplacesTheOneStillUp)
{
    UpdateNoticeWindow::showIfNeeded(services());
    QPointer<UpdateNoticeWindow> first = UpdateNoticeWindow::current();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }));

    // The first notice was never answered, so completedKey is still unset and this call shows a
    // notice too. The other version gives it another title, which tells the two apart.
    UpdateNoticeWindow::showIfNeeded(services(QStringLiteral("Unknown")));

    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    ASSERT_NE(UpdateNoticeWindow::current(), nullptr);
    EXPECT_EQ(UpdateNoticeWindow::current()->updateNoticeView()->titleLabel()->text(),
              QStringLiteral("Welcome to Quorbelle 🎉"));
}

TEST_F(UpdateNoticeDesktopTest, TheDescriptionHasOneLinkAndCopiesAsText)
{
    UpdateNoticeWindow::showIfNeeded(services());
    UpdateNoticeWindow* window = UpdateNoticeWindow::current();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    CopyableTextField* description = window->updateNoticeView()->descriptionLabel();
    // The label's text is its markup, so counting the opening tags counts the links.
    EXPECT_EQ(description->text().count(QStringLiteral("<a ")), 1);
    EXPECT_TRUE(description->text().contains(QStringLiteral("\">Update Notice</a>")));

    // Stands for a press on the link: the signal is raised by hand, so the test does not depend on
    // where the words are drawn.
    Q_EMIT description->linkActivated(releaseNotes.toString());
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{releaseNotes});

    // Emptied first, so that the wait below can end only on the text copied here and not on
    // something left from before.
    QApplication::clipboard()->clear();
    description->setFocus();
    QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(description, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }));
    // The copy is the plain description, without the link's tags that the label's own text
    // carries.
    EXPECT_EQ(QApplication::clipboard()->text(), UpdateNoticeView::descriptionText(QStringLiteral("Alt+I")));
}

// The notice's link opens only what the workspace lets go, like every link of the application: a
// mail address with a field spelled into its address opens nothing, and an attachment field is
// dropped.
TEST_F(UpdateNoticeDesktopTest, TheDescriptionsLinkOpensThroughTheWorkspacesChecks)
{
    // In the first link %3F is an encoded question mark, so attach belongs to the address itself
    // and the whole link is refused. In the second it is a real field, which is cut out while the
    // subject stays.
    const struct {
        const char* link;
        const char* opened; // nullptr for nothing
    } cases[] = {
        {"mailto:notes@example.com%3Fattach=/etc/passwd", nullptr},
        {"mailto:notes@example.com?attach=/etc/passwd&subject=Notes", "mailto:notes@example.com?subject=Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // One workspace serves both cases, so what the case before opened must go first.
        workspace.openedUrls.clear();
        // The view works without its window here. With no shortcut given, the description has the
        // words for an unset one.
        UpdateNoticeView view(QStringLiteral("1.16.1"), QUrl(QString::fromUtf8(c.link)), workspace, std::nullopt);
        CopyableTextField* description = view.descriptionLabel();
        // The address is read back from the label's own markup rather than from the table, so what
        // the view does to a link when writing it is tested too. Markup writes & as &amp;, which
        // is undone before the signal is raised.
        const QRegularExpressionMatch href =
            QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).match(description->text());
        ASSERT_TRUE(href.hasMatch());
        // What the label reports when its link is pressed.
        Q_EMIT description->linkActivated(href.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        // A null opened stands for an empty list, that is, no address reached the workspace.
        EXPECT_EQ(workspace.openedUrls, c.opened ? QList<QUrl>{QUrl(QString::fromUtf8(c.opened))} : QList<QUrl>{});
    }
}

TEST_F(UpdateNoticeDesktopTest, ReturnContinuesAndEscapeDismissesLikeContinue)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        // The first pass stores the key. Without removing it, the second would run the completion
        // at once and there would be no window to wait for.
        defaults.remove(UpdateNoticeWindow::completedKey);
        UpdateNoticeWindow::showIfNeeded(services(), [this] { ++completions; });
        QPointer<UpdateNoticeWindow> window = UpdateNoticeWindow::current();
        // The window has to be active before the focus is set, since focus inside an inactive
        // window is not yet the keyboard's.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
        // Wherever the focus is in the notice: here on the description.
        window->updateNoticeView()->descriptionLabel()->setFocus();

        QTest::keyClick(window->updateNoticeView()->descriptionLabel(), key);

        EXPECT_TRUE(defaults.boolValue(UpdateNoticeWindow::completedKey));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    }
    // One completion for each of the two keys: Escape counts as an answer just as Return does.
    EXPECT_EQ(completions, 2);
}

// The link is a stop of its own beside Continue: the keyboard reaches it both ways, the ring goes
// around the linked words, and Return and Space there open the notes while Return on Continue continues.
TEST_F(UpdateNoticeDesktopTest, TabAndShiftTabReachTheLinkWhichReturnAndSpaceOpen)
{
    UpdateNoticeWindow::showIfNeeded(services(), [this] { ++completions; });
    const QPointer<UpdateNoticeWindow> window = UpdateNoticeWindow::current();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
    CopyableTextField* description = window->updateNoticeView()->descriptionLabel();
    QWidget* continueButton = window->updateNoticeView()->continueButton();
    auto* ring = window->findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr);
    // The walk with Tab starts from Continue, so the test first waits until the focus is there. A
    // Tab sent earlier would count from somewhere else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == continueButton; }));

    // A tap names no receiving widget, unlike QTest::keyClick, so where a key ends up depends on
    // the focus the window really has.
    X11TestKeys keys;
    // Taps a chord and waits up to two seconds for one moment at which the expected widget has the
    // focus and the visible ring targets that same widget. The ring may follow the focus a little
    // later, so the three conditions are polled together; a timeout gives false.
    const auto ringedAfter = [&](const QStringList& chord, const std::function<bool(QWidget*)>& isExpected) {
        keys.tap(chord);
        return QTest::qWaitFor(
            [&] {
                QWidget* focused = QApplication::focusWidget();
                return isExpected(focused) && ring->isVisible() && ring->target() == focused;
            },
            2000);
    };
    // The focus may sit on the label or on a widget inside it, and both count as the link. The
    // focus widget is null while nothing has the focus, which must not reach isAncestorOf.
    const auto isTheLink = [description](QWidget* focused) {
        return focused != nullptr && (focused == description || description->isAncestorOf(focused));
    };
    const auto isContinue = [continueButton](QWidget* focused) { return focused == continueButton; };

    ASSERT_TRUE(ringedAfter({QStringLiteral("Tab")}, isTheLink)) << "Tab stays on Continue";
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), UpdateNoticeView::linkedWords);
    // Around the words the label draws in its link colour, and not around the rest of the text.
    const QImage drawn = description->grab().toImage();
    const QColor linkColour = description->palette().color(QPalette::Link);
    // Pixels of the grabbed label count from the label's own corner, the ring's geometry from the
    // window's. Adding this origin puts both in the same coordinates.
    const QPoint labelOrigin = description->mapTo(window, QPoint());
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Only pixels of exactly the link colour count; the blended ones at the edges of the
            // letters fall into neither number.
            if (drawn.pixelColor(x, y) == linkColour) {
                ++(ring->geometry().contains(labelOrigin + QPoint(x, y)) ? inside : outside);
            }
        }
    }
    // Guards the check after it: if no pixel had the link colour, none would lie outside either,
    // and the test would pass without having seen the link.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(ring->width(), description->width() / 2) << "the ring goes around the whole text";
    screenshot(window, "whats-new-link-focus");

    keys.tap({QStringLiteral("Return")});
    // Each key is waited for by the total number of openings, 1 after Return and 2 after Space, so
    // a key that opened the notes twice would show in the list compared below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.openedUrls.size() == 1; }));
    keys.tap({QStringLiteral("space")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.openedUrls.size() == 2; }));
    EXPECT_EQ(workspace.openedUrls, (QList<QUrl>{releaseNotes, releaseNotes}));
    EXPECT_FALSE(defaults.boolValue(UpdateNoticeWindow::completedKey)) << "the link's Return continued";
    EXPECT_EQ(completions, 0);

    // With two stops the order closes into a ring: Tab leads from the link to Continue, Shift+Tab
    // back to the link, and a second Shift+Tab round to Continue again.
    EXPECT_TRUE(ringedAfter({QStringLiteral("Tab")}, isContinue));
    EXPECT_TRUE(ringedAfter({QStringLiteral("Shift_L"), QStringLiteral("Tab")}, isTheLink));
    EXPECT_TRUE(ringedAfter({QStringLiteral("Shift_L"), QStringLiteral("Tab")}, isContinue));
    keys.tap({QStringLiteral("Return")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(completions, 1);
    // Still the two from before: Return on Continue ended the notice and opened nothing.
    EXPECT_EQ(workspace.openedUrls.size(), 2);
}

TEST(NoticeLookDesktopTest, TheNoticesButtonsAreTheAppsOwnAndTheCardMovesByItsBorder)
{
    NoUpdateWindow window;
    window.present(QStringLiteral("Quorbelle 1.16.1 is the latest version."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The accent fill of a default action, not the black of the card's border.
    const QImage face = window.okButton()->grab().toImage();
    // Samples one point of the button, halfway across and 4 pixels below its top edge, and wants
    // exactly the highlight colour of the button's own palette.
    EXPECT_EQ(face.pixelColor(face.width() / 2, 4), window.okButton()->palette().color(QPalette::Highlight));
    // The border is a grip: a press there moves the card, whose size is fixed.
    const QWidget* grips = window.findChild<QWidget*>(QStringLiteral("windowGrips"));
    ASSERT_NE(grips, nullptr);
    EXPECT_TRUE(grips->isVisible());
    // Equal limits leave no room for resizing, so the grips can only move the card.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Each notice opens at its button, ringed in the accent colour as every control of the app is.
TEST_F(UpdateNoticeDesktopTest, TheNoticesOpenAtTheirButtonInTheFocusRing)
{
    // One notice at a time: the window manager may keep the focus on the one opened last.
    const auto expectRingOn = [this](QWidget* window, QWidget* button, const char* name) {
        SCOPED_TRACE(name);
        // A failed ASSERT leaves this lambda and not the test, so the second notice is still tried
        // after a failure at the first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
        auto* ring = window->findChild<FocusRing*>();
        ASSERT_NE(ring, nullptr) << "nothing shows the focus";
        EXPECT_TRUE(QTest::qWaitFor([&] { return ring->isVisible() && ring->target() == button; }));
        // The button's rectangle is moved into the window's coordinates; the ring has to enclose
        // all of it, not merely touch it.
        EXPECT_TRUE(ring->geometry().contains(QRect(button->mapTo(window, QPoint()), button->size())));
        screenshot(window, (QStringLiteral("focus-") + QLatin1String(name)).toUtf8().constData());
    };

    {
        // The block ends the life of this box before the next notice opens, so the two never
        // compete for the focus.
        NoUpdateWindow upToDate;
        upToDate.present(QStringLiteral("Quorbelle 1.16.1 is the latest version."));
        expectRingOn(&upToDate, upToDate.okButton(), "up-to-date");
    }

    UpdateNoticeWindow::showIfNeeded(services(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([] { return UpdateNoticeWindow::current() != nullptr; }));
    const QPointer<UpdateNoticeWindow> whatsNew = UpdateNoticeWindow::current();
    expectRingOn(whatsNew.data(), whatsNew->updateNoticeView()->continueButton(), "whats-new");
    whatsNew->close();
}

TEST(NoUpdateWindowDesktopTest, DraggingItsTitleMovesTheBox)
{
    NoUpdateWindow window;
    window.present(QStringLiteral("Quorbelle 1.16.1 is the latest version."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    // Taken once the window is up and active, since the window manager may still place it before
    // that.
    const QPoint before = window.frameGeometry().topLeft();
    // The pointer moves on the screen, so the middle of the title is turned into global
    // coordinates.
    const QPoint title = window.titleLabel()->mapToGlobal(window.titleLabel()->rect().center());

    X11TestPointer pointer;
    pointer.drag(title, title + QPoint(-150, 120));
    // The box must follow the pointer by the exact distance: from 600,300, for example, it has to
    // arrive at 450,420. The move goes through the window system, so it gets up to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().topLeft() == before + QPoint(-150, 120); }, 3000))
        << "from " << before.x() << "," << before.y() << " to " << window.frameGeometry().x() << ","
        << window.frameGeometry().y();
    window.close();
}

TEST(NoUpdateWindowDesktopTest, OkHidesAndTheSameWindowShowsAgain)
{
    NoUpdateWindow window;
    window.present(QStringLiteral("Quorbelle 1.16.1 is the latest version."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The message fills the width between the two paddings, which is what makes a long one wrap.
    EXPECT_EQ(window.messageLabel()->width(), NoUpdateWindow::WINDOW_WIDTH - 2 * NoUpdateWindow::HORIZONTAL_PADDING);
    screenshot(&window, "no-update");

    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    // OK hides the box at once and the object stays, so the same window can be presented again
    // below.
    EXPECT_FALSE(window.isVisible());

    window.present(window.messageLabel()->text());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.titleLabel()->text(), QStringLiteral("Up to Date"));
    EXPECT_EQ(window.messageLabel()->text(), QStringLiteral("Quorbelle 1.16.1 is the latest version."));

    // A long message wraps inside the card, which grows to hold it.
    window.present(QStringLiteral("Quorbelle 1.16.1 is the latest version. ").repeated(4));
    // The window is already on the screen, so waiting for its exposure would not wait for the new
    // layout. A short pause lets the card grow first.
    QTest::qWait(50);
    // Taller than two lines of the label's font, so the message takes up at least three.
    EXPECT_GT(window.messageLabel()->height(), window.messageLabel()->fontMetrics().height() * 2);
    // The labels and buttons are compared in the window's coordinates: the message must end above
    // the top of OK, and OK must end within the content view. Otherwise the text would run over
    // the button, or the button out of the card.
    const int labelBottom = window.messageLabel()->mapTo(&window, QPoint(0, window.messageLabel()->height())).y();
    EXPECT_LT(labelBottom, window.okButton()->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_LE(window.okButton()->mapTo(&window, QPoint(0, window.okButton()->height())).y(),
              window.contentView()->height());
    screenshot(&window, "no-update-long");
    window.close();
    EXPECT_FALSE(window.isVisible());

    // Return is OK; Escape closes it too.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Each key closes the box, so it is presented anew for the next one.
        window.present(window.messageLabel()->text());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(window.okButton(), key);
        EXPECT_FALSE(window.isVisible()) << (key == Qt::Key_Return ? "Return" : "Escape");
    }
}

// Supplies the offer and the workspace that a dialog is built from. Tests change single fields of
// the offer, mostly the description, before they pass it on.
class UpdateDialogDesktopTest : public ::testing::Test {
protected:
    // An offer of 1.17 to a user of 1.16.1. An empty blockedReason means it can be installed; any
    // other text is shown as the reason why not.
    UpdateUserDriver::Offer offer(const QString& blockedReason = QString())
    {
        UpdateItem item;
        // The two versions differ on purpose: the dialog's message must show 1.17, the display
        // version, and not 1.17.0.
        item.version = QStringLiteral("1.17.0");
        item.displayVersion = QStringLiteral("1.17");
        // One web link, one link to a local file and one local picture, so a test can tell what
        // the notes follow and load from what they leave alone.
        item.itemDescription = QStringLiteral(
            "<h3>New</h3><p>Faster <a href=\"https://docs.example.com/1.17\">notes</a>, "
            "<a href=\"file:///etc/passwd\">file</a></p><img src=\"file:///usr/share/pixmaps/debian-logo.png\">");
        return UpdateUserDriver::Offer{item, QStringLiteral("1.16.1"), blockedReason};
    }

    FakeWorkspace workspace;
};

TEST_F(UpdateDialogDesktopTest, ReturnInstallsAndTheAnswerComesOnce)
{
    // Made with new and no parent, because the dialog deletes itself once it is answered; the
    // guard below watches for that.
    auto* dialog = new UpdateDialog(offer(), workspace);
    QSignalSpy answers(dialog, &UpdateDialog::answered);
    QPointer<UpdateDialog> guard(dialog);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->messageLabel()->text(),
              QStringLiteral("Quorbelle 1.17 is now available—you have 1.16.1. Would you like to install it now?"));
    EXPECT_FALSE(dialog->reasonLabel()->isVisible());

    QTest::keyClick(dialog, Qt::Key_Return);

    // The answer is out before the key press returns, and there is exactly one. Its single
    // argument is the choice.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().first().value<UpdateUserDriver::Choice>(), UpdateUserDriver::installNow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
}

TEST_F(UpdateDialogDesktopTest, WithoutTheMeansToInstallTheOfferSaysSoAndOnlyTheOtherAnswersRemain)
{
    const QString byHand = QStringLiteral(
        "This copy of Quorbelle installs updates by hand: download the new version and install it yourself.");
    auto* dialog = new UpdateDialog(offer(byHand), workspace);
    QSignalSpy answers(dialog, &UpdateDialog::answered);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The question about installing is left off the message, since there is no install button to
    // answer it with.
    EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Quorbelle 1.17 is now available—you have 1.16.1."));
    EXPECT_TRUE(dialog->reasonLabel()->isVisible());
    EXPECT_EQ(dialog->reasonLabel()->text(), byHand);
    EXPECT_FALSE(dialog->installButton()->isVisible());
    EXPECT_TRUE(dialog->skipButton()->isVisible());
    EXPECT_TRUE(dialog->laterButton()->isVisible());
    screenshot(dialog, "update-dialog-report-only");

    // Return is "remind me later" then, never an install.
    QTest::keyClick(dialog, Qt::Key_Return);

    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().first().value<UpdateUserDriver::Choice>(), UpdateUserDriver::remindLater);
}

TEST_F(UpdateDialogDesktopTest, ReleaseNotesLoadNothingAndOpenOnlyWebLinks)
{
    UpdateDialog dialog(offer(), workspace);
    // The dialog lives on the stack here, so it must not delete itself when it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTextBrowser* notes = dialog.notesView();
    EXPECT_TRUE(notes->toPlainText().contains(QStringLiteral("Faster notes")));
    // The image the notes name on this computer is not read.
    const QImage image =
        notes->document()
            ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///usr/share/pixmaps/debian-logo.png")))
            .value<QImage>();
    // Allows for a null image, whose width is 0, or a placeholder of a single pixel; the real
    // picture would be wider.
    EXPECT_LE(image.width(), 1);
    screenshot(&dialog, "update-dialog");

    Q_EMIT notes->anchorClicked(QUrl(QStringLiteral("https://docs.example.com/1.17")));
    Q_EMIT notes->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));

    // Both links were raised, but only the web address is passed on.
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://docs.example.com/1.17"))});
    // A text browser can also follow a link itself and load it as its new document. The empty
    // source shows that it followed neither.
    EXPECT_EQ(notes->source(), QUrl());
}

// A link's title in the release notes, hovered, shows as written, or not at all: nothing it
// names as markup is opened (here a pipe no one writes to).
TEST_F(UpdateDialogDesktopTest, ALinksTitleInTheReleaseNotesShowsAsWrittenAndOpensNothing)
{
    // Opening a pipe for reading waits until somebody writes to it, so a tooltip that loaded the
    // picture named in the title would hang rather than pass unnoticed.
    UnwrittenPipe pipe;
    const QString title = QStringLiteral("<img src=\"%1\">").arg(UnwrittenPipe::name());
    UpdateUserDriver::Offer titled = offer();
    // The title contains quotes and angle brackets, so it is escaped to stay one attribute; the
    // parser turns it back into the text that was written.
    titled.item.itemDescription =
        QStringLiteral("<p>See the <a href=\"https://docs.example.com/1.17\" title=\"%1\">details</a>.</p>")
            .arg(title.toHtmlEscaped());
    UpdateDialog dialog(titled, workspace);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTextBrowser* notes = dialog.notesView();
    QTextCursor link = notes->document()->find(QStringLiteral("details"));
    ASSERT_FALSE(link.isNull());
    // Two characters into the word, so the hovered point is inside the link and not on its edge.
    link.setPosition(link.selectionStart() + 2);
    const QPoint over = notes->cursorRect(link).center();

    QString shown;
    EXPECT_TRUE(pipe.endsInTime([&] {
        // The tooltip event is sent straight to the viewport, which spares the test the delay of a
        // real hover. Its position is the viewport's, as cursorRect gives it.
        QHelpEvent hover(QEvent::ToolTip, over, notes->viewport()->mapToGlobal(over));
        QApplication::sendEvent(notes->viewport(), &hover);
        shown = QToolTip::isVisible() ? shownText(QToolTip::text()) : QString();
        QToolTip::hideText();
    }));
    // Showing no tooltip is accepted. If there is one, it must read as the title was written, tags
    // included.
    EXPECT_TRUE(shown.isEmpty() || shown == title) << shown.toStdString();
}

// A mail link in the release notes, clicked, opens only what the workspace lets go: nothing for one
// with a field spelled into its address, the message's fields only for another.
TEST_F(UpdateDialogDesktopTest, MailLinksInTheReleaseNotesOpenThroughTheWorkspacesChecks)
{
    UpdateUserDriver::Offer mailOffer = offer();
    mailOffer.item.itemDescription =
        QStringLiteral("<p><a href=\"mailto:team@example.com%3Fattach=/etc/passwd\">Spelled</a></p>"
                       "<p><a href=\"mailto:team@example.com?attach=/etc/passwd&amp;subject=Hi\">Fields</a></p>");
    UpdateDialog dialog(mailOffer, workspace);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTextBrowser* notes = dialog.notesView();
    // Clicks one character into the given words. The viewport gets the click because that is where
    // the browser draws its text and what cursorRect measures from.
    const auto click = [&](const QString& words) {
        QTextCursor found = notes->document()->find(words);
        ASSERT_FALSE(found.isNull()) << words.toStdString();
        found.setPosition(found.selectionStart() + 1);
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, notes->cursorRect(found).center());
    };

    click(QStringLiteral("Spelled"));
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
    click(QStringLiteral("Fields"));
    // The list has one entry for two clicks: the first link added nothing, and the second lost its
    // attach field and kept the subject.
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{QUrl(QStringLiteral("mailto:team@example.com?subject=Hi"))});
}

// The feed is outside input, as an answer is: of a hundred cut JPEGs declaring 3900×3900 each, each
// within the bound of one picture, the release notes decode no more than the bound of all the
// pictures of an answer, and their words after the pictures show.
TEST_F(UpdateDialogDesktopTest, ReleaseNotesDecodeTheirPicturesWithinTheBoundOfAnAnswers)
{
    QStringList pictures;
    QString notes = QStringLiteral("<p>VORWORT</p>");
    // Each picture declares 3900 × 3900 = 15,210,000 pixels. The two that stay in the markup make
    // 30,420,000; all hundred would make 1,521,000,000.
    for (int picture = 0; picture < 100; ++picture) {
        pictures.append(QStringLiteral("data:image/jpeg;base64,") +
                        QString::fromLatin1(cutJpeg(3900, 3900, quint32(picture)).toBase64()));
        notes += QStringLiteral("<img src=\"%1\" alt=\"Bild %2\">").arg(pictures.last()).arg(picture);
    }
    UpdateUserDriver::Offer pictured = offer();
    pictured.item.itemDescription = notes + QStringLiteral("<p>NACHWORT</p>");
    UpdateDialog dialog(pictured, workspace);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_TRUE(dialog.notesView()->toPlainText().contains(QStringLiteral("NACHWORT")));
    // The notes are shown as an answer is: a picture past the bound is left out of the markup.
    EXPECT_EQ(dialog.notesView()->toHtml().count(QStringLiteral("data:image/")), 2);
    // What the document decoded, and what it decodes for each picture asked of it now.
    const auto pictureIn = [&](const QString& address) {
        return dialog.notesView()->document()->resource(QTextDocument::ImageResource, QUrl(address)).value<QImage>();
    };
    // The first picture has to come out at full size. Otherwise the sum below could keep to its
    // bound by decoding nothing at all.
    EXPECT_EQ(pictureIn(pictures.first()).size(), QSize(3900, 3900));
    qint64 decoded = 0;
    for (const QString& picture : pictures) {
        const QImage image = pictureIn(picture);
        // A picture the document does not give is a null image of size 0 by 0 and adds nothing to
        // the sum.
        decoded += qint64(image.width()) * image.height();
    }
    EXPECT_LE(decoded, OutsidePicture::kMostPixelsInAll);
}

TEST_F(UpdateDialogDesktopTest, LongReleaseNotesOpenAtTheirStart)
{
    UpdateUserDriver::Offer longOffer = offer();
    QString notes = QStringLiteral("<h3>New</h3>");
    for (int line = 1; line <= 60; ++line) {
        notes += QStringLiteral("<p>Change %1</p>").arg(line);
    }
    longOffer.item.itemDescription = notes;
    UpdateDialog dialog(longOffer, workspace);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Gives a late layout the time to move the view, so that a jump shortly after opening would be
    // caught as well.
    QTest::qWait(200);
    const QScrollBar* bar = dialog.notesView()->verticalScrollBar();
    // The bar shows that the notes are longer than the view. Without it they would be at their
    // start in any case and the next check would mean nothing.
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), bar->minimum())
        << "the notes open scrolled to " << bar->value() << " of " << bar->maximum();
    // Looks at the text itself too: the top left corner has to show block 0, the heading.
    EXPECT_EQ(dialog.notesView()->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
    screenshot(&dialog, "update-dialog-long-notes");
}

TEST(WindowUpdateUserDriverDesktopTest, NothingNewShowsTheVersionAndAFailureTellsWhy)
{
    FakeWorkspace workspace;
    // Declared after the workspace it refers to, so it is destroyed before it.
    WindowUpdateUserDriver driver(workspace);
    driver.showUpdateNotFound(QStringLiteral("1.16.1"));
    ASSERT_NE(driver.noUpdateWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(driver.noUpdateWindow()));
    EXPECT_EQ(driver.noUpdateWindow()->messageLabel()->text(),
              QStringLiteral("Quorbelle 1.16.1 is the latest version."));

    int shown = 0;
    int dismissed = 0;
    driver.showUpdaterError(
        UpdateError{QStringLiteral("QuorbelleUpdater"), 4, QStringLiteral("<b>HTTP 500</b>"), {}}, [&] { ++shown; },
        [&] { ++dismissed; });
    // The first callback has run by the time the call returns; the second waits for the user to
    // close the box.
    EXPECT_EQ(shown, 1);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The box is not asked for from the driver but looked up among the visible top-level
        // windows, since it may appear only after events have run.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible()) {
                box = candidate;
            }
        }
        return box != nullptr;
    }));
    // As plain text, the tags in the error's message show as characters and are not taken for
    // markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->text().contains(QStringLiteral("<b>HTTP 500</b>")));
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissed == 1; }));
}
