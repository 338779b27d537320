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

void saveScreen(const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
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

    ASSERT_TRUE(user.signInUpToPersona(QStringLiteral("ann@example.com")));

    // Choosing Other puts the typing into its box; Tab leaves the box, Return submits.
    press(QStringLiteral("Other"), QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.focus().role == QStringLiteral("AXTextArea"); }, 5000))
        << "the focus stays on " << user.focus().title.toStdString();
    AppKeyboardUser::typeText(QStringLiteral("Student"));
    saveScreen(QStringLiteral("keyboard-persona-other"));
    AppKeyboardUser::pressKeys({QStringLiteral("Tab")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.focus().role != QStringLiteral("AXTextArea"); }, 5000))
        << "Tab stays in the box";
    saveScreen(QStringLiteral("keyboard-persona-submit"));
    AppKeyboardUser::pressKeys({QStringLiteral("Return")});

    const QByteArray surveyRoute = "/api/v1/survey/onboarding/" + AppLauncher::deviceId.toUtf8();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsUnder(surveyRoute).isEmpty(); }, 15000));
    const QByteArray survey = requestsUnder(surveyRoute).first().body;
    EXPECT_TRUE(survey.contains("Student")) << survey.toStdString();
    EXPECT_FALSE(survey.contains("\\t")) << "a Tab went into the description";
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Permissions")); }, 10000));

    // Both permission cards are buttons of the keyboard too; on the test display both are granted.
    press(QStringLiteral("Accessibility"), QStringLiteral("space"));
    saveScreen(QStringLiteral("keyboard-permissions"));
    press(QStringLiteral("Screen Capture"), QStringLiteral("Return"));
    press(QStringLiteral("Continue to Onboarding"), QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.isSelected(QStringLiteral("Onboarding")); }, 10000))
        << "Return does not press Continue to Onboarding";

    // Through the tutorial by Return and Space in turn, one step back on the way.
    press(QStringLiteral("Next →"), QStringLiteral("Return"));
    saveScreen(QStringLiteral("keyboard-onboarding-next"));
    press(QStringLiteral("← Back"), QStringLiteral("space"));
    for (int step = 0; step < 3; ++step) {
        press(QStringLiteral("Next →"), step % 2 == 0 ? QStringLiteral("space") : QStringLiteral("Return"));
    }
    // The spell checklist's demonstration closes with Escape.
    press(QStringLiteral("Create and activate a spell"), QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.screenRectOf(QStringLiteral("Spell Setup")).has_value(); }, 5000))
        << "no Spell Setup demonstration";
    saveScreen(QStringLiteral("keyboard-spell-setup"));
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
    saveScreen(QStringLiteral("keyboard-about"));
}
