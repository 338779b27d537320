#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "core/QuorbellePaths.h"
#include "platform/PreciseDelay.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11LentKeyRecord.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class X11KeyboardDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(target.start()); }
    void TearDown() override
    {
        userKeys.setCapsLock(false);
        userKeys.letGo(QStringLiteral("Alt_L"));
    }

    // Types one character per grapheme cluster at the typing pace, announced as a whole.
    QCoro::Task<bool> type(const QString& text, std::chrono::milliseconds modifierLimit = 2000ms)
    {
        if (!co_await keyboard.beginTyping(modifierLimit)) {
            co_return false;
        }
        QList<KeyAction> actions;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype start = 0, end = clusters.toNextBoundary(); end > 0;
             start = end, end = clusters.toNextBoundary()) {
            actions.append(KeyAction::character(text.mid(start, end - start)));
        }
        keyboard.announce(actions);
        for (const KeyAction& action : std::as_const(actions)) {
            co_await keyboard.keyDown(action);
            co_await preciseDelay(2ms);
            keyboard.keyUp(action);
            co_await preciseDelay(10ms);
        }
        keyboard.endTyping();
        co_return true;
    }

    X11TestKeys userKeys;
    X11Keyboard keyboard;
    TypingTarget target;
};

} // namespace

TEST_F(X11KeyboardDesktopTest, CapsLockDoesNotChangeWhatIsTyped)
{
    userKeys.setCapsLock(true);
    ASSERT_TRUE(userKeys.capsLockIsOn());
    const QString text = QStringLiteral("aB1! éÉ жЖ ßx ÀàŽž 中文 ΓγΣσ 😀 Ωω ŁØ");
    ASSERT_TRUE(QCoro::waitFor(type(text)));
    EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
    EXPECT_TRUE(userKeys.capsLockIsOn());
}

TEST_F(X11KeyboardDesktopTest, TypingWaitsUntilTheUserLetsGoOfAlt)
{
    userKeys.hold(QStringLiteral("Alt_L"));
    QString textWhenAltWasReleased = QStringLiteral("(not released)");
    QTimer::singleShot(300ms, [&] {
        textWhenAltWasReleased = target.text();
        userKeys.letGo(QStringLiteral("Alt_L"));
    });
    ASSERT_TRUE(QCoro::waitFor(type(QStringLiteral("abc"))));
    EXPECT_TRUE(target.waitForText(QStringLiteral("abc"))) << target.text().toStdString();
    EXPECT_EQ(textWhenAltWasReleased, QString());
    EXPECT_EQ(target.keys(), QStringList());
}

TEST_F(X11KeyboardDesktopTest, AModifierHeldPastTheLimitTypesNothing)
{
    userKeys.hold(QStringLiteral("Alt_L"));
    EXPECT_FALSE(QCoro::waitFor(type(QStringLiteral("abc"), 100ms)));
    userKeys.letGo(QStringLiteral("Alt_L"));
    QCoro::waitFor(preciseDelay(100ms));
    EXPECT_EQ(target.text(), QString());
    EXPECT_EQ(target.keys(), QStringList());
}

TEST_F(X11KeyboardDesktopTest, NoKeyStaysDownAndBorrowedKeysAreGivenBack)
{
    const QString text = QStringLiteral("Shift: A, borrowed: ж😀中");
    ASSERT_TRUE(QCoro::waitFor(type(text)));
    ASSERT_TRUE(QCoro::waitFor(keyboard.press(KeyAction::named(Qt::Key_Return, Qt::ShiftModifier), 2ms)));
    EXPECT_TRUE(target.waitForText(text + u'\n')) << target.text().toStdString();
    EXPECT_EQ(userKeys.keysDown(), QStringList());

    // A run that never lets go of its key still ends with every key up.
    ASSERT_TRUE(QCoro::waitFor(keyboard.beginTyping(100ms)));
    QCoro::waitFor(keyboard.keyDown(KeyAction::character(QStringLiteral("ж"))));
    keyboard.endTyping();
    EXPECT_EQ(userKeys.keysDown(), QStringList());

    // After the grace period, a fresh keyboard finds no character left on a spare key.
    QCoro::waitFor(preciseDelay(X11Keyboard::kBorrowedKeyGrace + 200ms));
    EXPECT_EQ(userKeys.keycodeOf(QStringLiteral("Cyrillic_zhe")), 0);
}

// Two runs less than the keep time apart with more new characters than the spare keys of the
// test display hold (about twenty keys, four each): the second may only take keys the first typed
// with long enough ago.
TEST_F(X11KeyboardDesktopTest, ABurstOfRunsWithDifferentCharactersArrivesExactly)
{
    QString first;
    QString second;
    for (char32_t codePoint = U'一'; codePoint < U'一' + 250; ++codePoint) {
        first += QString::fromUcs4(&codePoint, 1);
        const char32_t other = codePoint + 0x100;
        second += QString::fromUcs4(&other, 1);
    }
    second += QStringLiteral(" Ωмé👍🏽");
    ASSERT_TRUE(QCoro::waitFor(type(first)));
    ASSERT_TRUE(QCoro::waitFor(type(second)));
    EXPECT_TRUE(target.waitForText(first + second)) << target.text().toStdString();
    EXPECT_EQ(userKeys.keysDown(), QStringList());
    EXPECT_TRUE(waitUntil([&] { return userKeys.keycodeOf(QStringLiteral("Greek_OMEGA")) == 0; },
                          X11Keyboard::kBorrowedKeyGrace + 2000ms));
}

// More different characters than the keys without symbols of the test display hold (about twenty
// keys, four each), so keys change hands: no key that has symbols (among them the volume, media,
// brightness and launch keys that the keyboard's drawing leaves out) is lent meanwhile, and the
// keys that were come back empty.
TEST_F(X11KeyboardDesktopTest, OnlyKeysWithoutSymbolsAreLentAndTheyAreGivenBack)
{
    const QStringList before = userKeys.mapping();
    const QStringList withSymbols = before.filter(QStringLiteral("type"));
    ASSERT_EQ(withSymbols.filter(QStringLiteral("XF86AudioNext")).size(), 1) << "a keymap with media keys";
    QString text;
    for (char32_t codePoint = U'丁'; codePoint < U'丁' + 150; ++codePoint) {
        text += QString::fromUcs4(&codePoint, 1);
    }
    ASSERT_TRUE(QCoro::waitFor(type(text)));

    const QStringList whileLent = userKeys.mapping();
    QStringList taken;
    for (const QString& key : withSymbols) {
        if (!whileLent.contains(key)) {
            taken << key;
        }
    }
    EXPECT_EQ(taken.join(u'\n').toStdString(), "") << "keys with symbols were lent";
    EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return userKeys.mapping() == before; }, X11Keyboard::kBorrowedKeyGrace + 2000ms));
    EXPECT_EQ(userKeys.mapping().join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

// As many different characters as all spare keys hold: the keys a browser acts on by their place
// keep their own symbols all along.
TEST_F(X11KeyboardDesktopTest, KeysABrowserActsOnByTheirPlaceAreNeverLent)
{
    const QStringList actedOn{QStringLiteral("XF86Copy"),  QStringLiteral("XF86Cut"),
                              QStringLiteral("XF86Paste"), QStringLiteral("XF86Reload"),
                              QStringLiteral("XF86Close"), QStringLiteral("XF86ScrollUp")};
    QString text;
    for (char32_t codePoint = U'丁'; codePoint < U'丁' + 400; ++codePoint) {
        text += QString::fromUcs4(&codePoint, 1);
    }
    ASSERT_TRUE(QCoro::waitFor(type(text)));

    for (const QString& keysym : actedOn) {
        EXPECT_NE(userKeys.keycodeOf(keysym), 0) << keysym.toStdString();
    }
    EXPECT_TRUE(target.waitForText(text)) << target.text().toStdString();
}

TEST_F(X11KeyboardDesktopTest, ARunThatCannotStartStillGivesBorrowedKeysBack)
{
    ASSERT_TRUE(QCoro::waitFor(type(QStringLiteral("ж"))));
    ASSERT_TRUE(target.waitForText(QStringLiteral("ж"))) << target.text().toStdString();
    ASSERT_NE(userKeys.keycodeOf(QStringLiteral("Cyrillic_zhe")), 0) << "lent until the grace period ends";

    userKeys.hold(QStringLiteral("Alt_L"));
    EXPECT_FALSE(QCoro::waitFor(keyboard.beginTyping(100ms)));
    userKeys.letGo(QStringLiteral("Alt_L"));

    EXPECT_TRUE(waitUntil([&] { return userKeys.keycodeOf(QStringLiteral("Cyrillic_zhe")) == 0; },
                          X11Keyboard::kBorrowedKeyGrace + 2000ms));
}

// A run that was killed left two keys lent; one of them the user's mapping has changed since. A
// keyboard made later gives back the one that still holds what was lent and leaves the other.
TEST_F(X11KeyboardDesktopTest, AKeyboardMadeLaterGivesBackWhatAKilledRunLeftLent)
{
    const QStringList empty = userKeys.mapping().filter(QRegularExpression(QStringLiteral("^\\d+ $")));
    ASSERT_GE(empty.size(), 2);
    const auto lent = static_cast<unsigned char>(empty[0].trimmed().toInt());
    const auto changedSince = static_cast<unsigned char>(empty[1].trimmed().toInt());
    const pid_t killed = ::fork();
    if (killed == 0) {
        ::_exit(0);
    }
    ::waitpid(killed, nullptr, 0);
    X11LentKeyRecord(QuorbellePaths::runtime(), qEnvironmentVariable("DISPLAY"), killed, 0)
        .note({{lent, {0x1004e01}}, {changedSince, {0x1004e02}}});
    userKeys.setSymbol(lent, QStringLiteral("U4E01"));
    userKeys.setSymbol(changedSince, QStringLiteral("U4E03"));

    const X11Keyboard later;
    EXPECT_EQ(userKeys.keycodeOf(QStringLiteral("U4E01")), 0);
    EXPECT_EQ(userKeys.keycodeOf(QStringLiteral("U4E03")), changedSince);
    EXPECT_EQ(QDir(QuorbellePaths::runtime()).entryList(QDir::Files).join(u' ').toStdString(), "") << "the record went";
    userKeys.setSymbol(lent, QString());
    userKeys.setSymbol(changedSince, QString());
}

TEST_F(X11KeyboardDesktopTest, KeysKeptToAWindowWithoutTheFocusGoNowhere)
{
    TypingTarget focused;
    ASSERT_TRUE(focused.start(TypingTarget::Field::plainText, QStringLiteral("Focused window")));

    const auto typeInto = [&](quint64 window, const QString& text) -> QCoro::Task<bool> {
        if (!co_await keyboard.beginTyping(2000ms)) {
            co_return false;
        }
        keyboard.keepKeysIn(window);
        bool posted = true;
        for (const QChar character : text) {
            const KeyAction action = KeyAction::character(QString(character));
            posted = co_await keyboard.keyDown(action) && posted;
            keyboard.keyUp(action);
        }
        keyboard.endTyping();
        co_return posted;
    };
    EXPECT_FALSE(QCoro::waitFor(typeInto(target.windowId(), QStringLiteral("no"))));
    EXPECT_TRUE(QCoro::waitFor(typeInto(focused.windowId(), QStringLiteral("yes"))));
    EXPECT_TRUE(focused.waitForText(QStringLiteral("yes"))) << focused.text().toStdString();
    EXPECT_TRUE(target.text().isEmpty()) << target.text().toStdString();
    EXPECT_EQ(userKeys.keysDown(), QStringList());
}
