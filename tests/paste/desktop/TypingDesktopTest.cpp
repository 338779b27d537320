#include "AccessibilityBus.h"
#include "BusyCores.h"
#include "CapturedLog.h"
#include "TypingTarget.h"
#include "WritableApplication.h"
#include "X11TestKeys.h"
#include "paste/KeystrokeOutput.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11WindowSystem.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class TypingDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(target.start()); }

    bool type(const QString& text, bool replaceEnterWithTab = false)
    {
        return QCoro::waitFor(output.simulateKeyPress(text, replaceEnterWithTab));
    }

    CapturedLog log;
    X11TestKeys userKeys;
    X11Keyboard keyboard;
    KeystrokeOutput output{keyboard, log.logger()};
    TypingTarget target;
};

} // namespace

TEST_F(TypingDesktopTest, TextInEveryScriptArrivesExactly)
{
    const QString samples[] = {
        QStringLiteral("Hello, World! 0123 ~`|{}[]\\/?<>\"'"),
        QStringLiteral(" Grüße, café, ñ, ¿Ø½ß×÷"),
        QStringLiteral(" ÉTÉ À ÇA, ŽLUŤOUČKÝ KŮŇ, příliš, ąęłńśźż"),
        QStringLiteral(" Привет, мир! ЁЖЩ"),
        QStringLiteral(" Γειά σου Κόσμε! ΣΩ"),
        QStringLiteral(" 你好，世界。日本語、こんにちは"),
        QStringLiteral(" 안녕하세요, 다람쥐 헌 쳇바퀴"),
        QStringLiteral(" 😀👩‍💻🎉 👍🏽👋🏿 👨‍👩‍👧‍👦 e\u0301"),
    };
    QString expected;
    for (const QString& sample : samples) {
        ASSERT_TRUE(type(sample));
        expected += sample;
        EXPECT_TRUE(target.waitForText(expected)) << target.text().toStdString();
    }
    EXPECT_EQ(target.keys(), QStringList());
    EXPECT_EQ(userKeys.keysDown(), QStringList());
}

TEST_F(TypingDesktopTest, TokensLineBreaksAndTabsPressTheirKeys)
{
    ASSERT_TRUE(type("a<qrb_return>b<qrb_shift_return>c<qrb_tab>d\ne\tf"));
    EXPECT_TRUE(target.waitForText("a\nb\nc\td\ne\tf")) << target.text().toStdString();
    EXPECT_EQ(target.keys(), QStringList({"Return", "Shift+Return", "Tab", "Shift+Return", "Tab"}));
}

TEST_F(TypingDesktopTest, ReturnTokenPressesTabWhenAskedButShiftReturnStays)
{
    ASSERT_TRUE(type("a<qrb_return>b<qrb_shift_return>c<qrb_shift_tab>", true));
    EXPECT_TRUE(target.waitFor([](const QJsonObject& state) { return state.value("keys").toArray().size() == 3; }))
        << target.keys().join(u' ').toStdString();
    EXPECT_EQ(target.keys(), QStringList({"Tab", "Shift+Return", "Shift+Backtab"}));
    EXPECT_EQ(target.text(), "a\tb\nc");
}

// The app's typing as a paste runs it: insertions are followed from the paste's shortcut on, well
// before its first key (the answer's first part comes after a round trip to the backend; the
// applications take the listener in meanwhile).
struct FollowedTyping {
    bool startFollowing()
    {
        watch = accessibility.watchTextInsertions();
        return waitUntil(textInsertionsAreFollowed);
    }

    CapturedLog log;
    X11Keyboard keyboard;
    X11WindowSystem windows{X11Connection::shared()};
    X11Accessibility accessibility;
    KeystrokeOutput output{keyboard, log.logger(), &windows, &accessibility};
    X11TestKeys userKeys;
    Accessibility::InsertionWatch watch;
};

// Real applications read typed characters each in their own way: a character of a combined
// emoji that one of them takes by another road than the next (LibreOffice buffers what a key
// types but inserts what its input method hands over at once) must still land in its place, as
// the app's typing tells the keyboard which application the keys go to; on a busy machine too.
class TypingIntoApplicationsDesktopTest : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(TypingIntoApplicationsDesktopTest, EveryCharacterArrivesWholeAndInOrder)
{
    const auto [name, busy] = GetParam();
    std::unique_ptr<WritableApplication> application = WritableApplication::named(QString::fromLatin1(name));
    ASSERT_TRUE(application && application->start());
    FollowedTyping typing;
    ASSERT_TRUE(typing.startFollowing());
    QTest::qWait(500);
    std::optional<BusyCores> load;
    if (busy) {
        load.emplace();
    }
    // Then about half of it, in dozens of different characters, outside the layout.
    const QString text = QStringLiteral(
        "Zwei 👩‍👩‍👧 und 👍🏽 e\u0301 — ok 中文 Grüße aus Köln! Привет, друзья: "
        "Ωραία "
        "μέρα… Łódź, Ærø, Çà, façade; ¿Qué tal? 東京で会おう — Škoda Žiguli ÑØ ŒŸ.");

    ASSERT_TRUE(QCoro::waitFor(typing.output.simulateKeyPress(text, false)));
    load.reset();

    EXPECT_EQ(application->textOnceItHolds(text, typing.userKeys).toStdString(), text.toStdString());
}

const auto kLoadRowName = [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& row) {
    return QString::fromLatin1(std::get<0>(row.param)).remove(u'-').toStdString() +
           (std::get<1>(row.param) ? "EveryCoreBusy" : "Quiet");
};

INSTANTIATE_TEST_SUITE_P(Applications, TypingIntoApplicationsDesktopTest,
                         ::testing::Combine(::testing::Values("writer", "mousepad", "gnome-text-editor", "featherpad",
                                                              "chromium-textarea", "chromium-contenteditable",
                                                              "rxvt-unicode", "xfce4-terminal", "xterm"),
                                            ::testing::Values(false, true)),
                         kLoadRowName);

// A text of more different characters than all spare keys together hold: keys take new characters
// during the run, X11Keyboard::kSpareKeyReuse after they were last typed with. The slowest readers
// of a changed mapping (a word processor, a Qt and a GTK 4 editor) must still read each key as it
// was when it was typed, on a busy machine too.
class SpareKeyReuseDesktopTest : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(SpareKeyReuseDesktopTest, KeysThatTakeNewCharactersDuringTheRunTypeEachOneRight)
{
    const auto [name, busy] = GetParam();
    std::unique_ptr<WritableApplication> application = WritableApplication::named(QString::fromLatin1(name));
    ASSERT_TRUE(application && application->start());
    CapturedLog log;
    X11Keyboard keyboard;
    KeystrokeOutput output{keyboard, log.logger()};
    X11TestKeys userKeys;
    std::optional<BusyCores> load;
    if (busy) {
        load.emplace();
    }
    // No keyboard has more than 248 keycodes of four levels each.
    QString text;
    for (char32_t codePoint = U'丁'; codePoint < U'丁' + 1000; ++codePoint) {
        text += QString::fromUcs4(&codePoint, 1);
    }

    ASSERT_TRUE(QCoro::waitFor(output.simulateKeyPress(text, false)));
    load.reset();

    EXPECT_EQ(application->textOnceItHolds(text, userKeys).toStdString(), text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(SlowestReaders, SpareKeyReuseDesktopTest,
                         ::testing::Combine(::testing::Values("writer", "featherpad", "gnome-text-editor"),
                                            ::testing::Values(false, true)),
                         kLoadRowName);
// A browser acts on some keys the keyboard lacks by their place, whatever character they carry.
INSTANTIATE_TEST_SUITE_P(Browsers, SpareKeyReuseDesktopTest,
                         ::testing::Combine(::testing::Values("chromium-textarea"), ::testing::Values(false)),
                         kLoadRowName);

// LibreOffice Writer buffers typed letters while more keys wait and runs a line break apart from
// them: when it falls behind, a break lands after the letters typed after it. The key after a
// break waits until Writer has reported the break.
class LineBreaksDesktopTest : public ::testing::TestWithParam<bool> {};

TEST_P(LineBreaksDesktopTest, WriterTakesEachLineBreakBeforeTheNextKey)
{
    std::unique_ptr<WritableApplication> writer = WritableApplication::named(QStringLiteral("writer"));
    ASSERT_TRUE(writer && writer->start());
    FollowedTyping typing;
    ASSERT_TRUE(typing.startFollowing());
    QTest::qWait(500);
    std::optional<BusyCores> load;
    if (GetParam()) {
        load.emplace();
    }
    const QString text = QStringLiteral("Erste Zeile\nZweite Zeile und\nDritte Zeile");

    ASSERT_TRUE(QCoro::waitFor(typing.output.simulateKeyPress(text, false)));
    load.reset();

    EXPECT_EQ(writer->textOnceItHolds(text, typing.userKeys).toStdString(), text.toStdString())
        << typing.log.linesContaining(QStringLiteral("line break")).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Loads, LineBreaksDesktopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "EveryCoreBusy" : "Quiet");
                         });

// A terminal of the X toolkit has no accessibility tree: no report of its line breaks will ever
// come, and waiting for one would hold up the first line break into each of its windows.
TEST(LineBreaksWithoutAccessibilityDesktopTest, AnApplicationWithoutATreeIsNotWaitedFor)
{
    std::unique_ptr<WritableApplication> xterm = WritableApplication::named(QStringLiteral("xterm"));
    ASSERT_TRUE(xterm && xterm->start());
    FollowedTyping typing;
    ASSERT_TRUE(typing.startFollowing());
    const QString text = QStringLiteral("eins\nzwei\ndrei");

    ASSERT_TRUE(QCoro::waitFor(typing.output.simulateKeyPress(text, false)));

    EXPECT_EQ(xterm->textOnceItHolds(text, typing.userKeys).toStdString(), text.toStdString());
    const QStringList waited = typing.log.linesContaining(QStringLiteral("did not report"));
    EXPECT_TRUE(waited.isEmpty()) << waited.join(u'\n').toStdString();
}
