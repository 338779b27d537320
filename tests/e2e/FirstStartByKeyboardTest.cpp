#include "AppKeyboardUser.h"
#include "AppTestBed.h"

#include "core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>

namespace {

QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorbelle/Quorbelle.conf");
}

} // namespace

// A new user who never touches the mouse: from the first start through the sign-up, the
// Permissions page and the tutorial, and back to About.
class FirstStartByKeyboardTest : public AppTestBed {
protected:
    void SetUp() override
    {
        AppTestBed::SetUp();
        answerFirstStart(backend);
        ASSERT_TRUE(user.isTrusted()) << "the test display switches the accessibility bus on";
    }

    // Tabs to the control `title`, checks that the focus shows around it and presses it with `key`.
    void press(const QString& title, const QString& key)
    {
        ASSERT_TRUE(user.tabTo(title, 40)) << "Tab never reaches " << title.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return user.showsFocusRingAround(title); }, 3000))
            << "no visible focus on " << title.toStdString();
        AppKeyboardUser::pressKeys({key});
        QTest::qWait(400);
    }

    AppKeyboardUser user{app};
};

TEST_F(FirstStartByKeyboardTest, SignsUpGrantsAndTakesTheTutorialWithoutTheMouse)
{
    app.start();

    // The welcome page opens at its button, and every Tab shows where the focus went.
    ASSERT_TRUE(user.waitForFocusOn(QStringLiteral("Get Started"), 15000));
    EXPECT_EQ(user.ringedFocus(5000), QStringLiteral("Get Started"));
    EXPECT_EQ(user.tabLookingAtTheRing(2, QStringLiteral("keyboard-welcome-tab")),
              QStringList({QStringLiteral("Get Started"), QStringLiteral("Get Started")}));
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.focus().role == QStringLiteral("AXTextField"); }, 10000));
    AppKeyboardUser::typeText(QStringLiteral("ann@example.com"));
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});

    // The persona page opens at its first card, ringed; Tab goes down the page as it reads.
    ASSERT_TRUE(user.waitForFocusOn(QStringLiteral("Sales"), 10000)) << user.focus().title.toStdString();
    EXPECT_EQ(user.ringedFocus(5000), QStringLiteral("Sales"));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-persona-opens"));
    EXPECT_EQ(user.tabLookingAtTheRing(2, QStringLiteral("keyboard-persona-tab")),
              QStringList({QStringLiteral("Business Owner"), QStringLiteral("Other")}));

    // Choosing Other puts the typing into its box, which holds one line: Return submits.
    press(QStringLiteral("Other"), QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.focus().role == QStringLiteral("AXTextArea"); }, 5000))
        << "the focus stays on " << user.focus().title.toStdString();
    AppKeyboardUser::typeText(QStringLiteral("Student"));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-persona-other"));
    // Back comes before "Get Started", as they stand; Shift+Tab leads back into the box.
    EXPECT_EQ(user.tabLookingAtTheRing(2, QStringLiteral("keyboard-persona-buttons")),
              QStringList({QStringLiteral("Back"), QStringLiteral("Get Started")}));
    AppKeyboardUser::pressKeys({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.focus().role == QStringLiteral("AXTextArea"); }, 5000))
        << "Shift+Tab reaches " << user.focus().title.toStdString();
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});

    const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsUnder(surveyRoute).isEmpty(); }, 15000));
    const QByteArray survey = requestsUnder(surveyRoute).first().body;
    EXPECT_TRUE(survey.contains(R"(\"Student\")")) << survey.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Permissions")); }, 10000));

    // Every Tab of the Permissions page shows the ring, the sidebar's included.
    const QStringList permissionsTabs = user.tabLookingAtTheRing(5, QStringLiteral("keyboard-permissions-tab"));
    EXPECT_FALSE(permissionsTabs.contains(QStringLiteral("(no ring)"))) << permissionsTabs.join(u',').toStdString();

    // Both permission cards are buttons of the keyboard too; on the test display both are granted.
    press(QStringLiteral("Accessibility"), QStringLiteral("space"));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-permissions"));
    press(QStringLiteral("Screen Capture"), QStringLiteral("Return"));
    press(QStringLiteral("Continue to Onboarding"), QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Onboarding")); }, 10000))
        << "Return does not press Continue to Onboarding";

    // Through the tutorial by Return and Space in turn, one step back on the way.
    press(QStringLiteral("Next →"), QStringLiteral("Return"));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-onboarding-next"));
    press(QStringLiteral("← Back"), QStringLiteral("space"));
    for (int step = 0; step < 3; ++step) {
        press(QStringLiteral("Next →"), step % 2 == 0 ? QStringLiteral("space") : QStringLiteral("Return"));
    }
    // The spell checklist's demonstration closes with Escape.
    press(QStringLiteral("Create and activate a spell"), QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.screenRectOf(QStringLiteral("Spell Setup")).has_value(); }, 5000))
        << "no Spell Setup demonstration";
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-spell-setup"));
    AppKeyboardUser::pressKeys({QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user.screenRectOf(QStringLiteral("Spell Setup")).has_value(); }, 5000))
        << "Escape leaves the demonstration open";
    press(QStringLiteral("Skip Tutorial"), QStringLiteral("Return"));
    press(QStringLiteral("See Resources"), QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Resources")); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return UserDefaults(configPath()).boolValue(QStringLiteral("hasCompletedOnboarding"), false); }, 5000));

    // The sidebar is reached by Tab too, and its arrows pick the tab.
    ASSERT_TRUE(user.tabTo(QStringLiteral("Resources"), 40));
    AppKeyboardUser::pressKeys({QStringLiteral("Home")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("About")); }, 5000));
    AppKeyboardUser::saveScreen(QStringLiteral("keyboard-about"));
    const QStringList aboutTabs = user.tabLookingAtTheRing(4, QStringLiteral("keyboard-about-tab"));
    EXPECT_FALSE(aboutTabs.contains(QStringLiteral("(no ring)"))) << aboutTabs.join(u',').toStdString();
}
