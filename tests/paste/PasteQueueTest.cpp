/*
 * Checks the rules of the paste queue on plain data, without windows or a manager. An identifier
 * and a title become a key, a tracked request waits under the key's text, filling it makes it
 * ready, and the entry is then compared with the focused window to decide whether a paste may go
 * there. Tracking has to come before filling. Request ids and serials guard removal, so that late
 * work cannot delete an entry that has since been replaced.
 */
#include "paste/PasteQueue.h"
#include "paste/PasteHint.h"
#include "paste/PasteKey.h"
#include "paste/PasteTargetCheck.h"

#include "CapturedLog.h"

#include <gtest/gtest.h>

namespace {

// The start time follows from the pid, so two calls with the same pid describe the same process:
// application(1) starts at 1001 each time. A test that needs a reused pid changes the start time
// afterwards.
RunningApplication application(qint64 pid, const QString& name = QStringLiteral("Editor"))
{
    RunningApplication app;
    app.processIdentifier = pid;
    app.localizedName = name;
    app.startTime = 1000 + quint64(pid);
    return app;
}

} // namespace

TEST(PasteKeyTest, KeysFromIdentifiersAndTitles)
{
    // Two blanks, 250 letters and a newline. The expected key holds 200 letters, which shows that
    // trimming comes before cutting; cutting first would spend two of the 200 places on the
    // blanks.
    const QString longTitle = QStringLiteral("  ") + QString(250, QLatin1Char('t')) + QStringLiteral("\n");
    // Only titles are trimmed; an identifier keeps its blanks. A blank title leaves an empty part
    // after the underscore, while a missing one becomes "unknown".
    const struct {
        std::optional<QString> bundleId;
        std::optional<QString> title;
        QString key;
    } cases[] = {
        {"org.example.Editor", "Draft", "org.example.Editor_Draft"},
        {"org.example.Editor", longTitle, "org.example.Editor_" + QString(200, QLatin1Char('t'))},
        {"org.example.Editor", " \t\n ", "org.example.Editor_"},
        {std::nullopt, std::nullopt, "unknown_unknown"},
        {" spaced.id ", " Title ", " spaced.id _Title"},
        // An emoji is one character of the 200, never cut in half.
        {"a", QString(199, QLatin1Char('x')) + QStringLiteral("😀😀"), "a_" + QString(199, QLatin1Char('x')) + "😀"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasteKey::make(c.bundleId, c.title).text(), c.key) << c.key.toStdString();
    }
}

TEST(PasteKeyTest, ParsingSplitsAtTheFirstUnderscore)
{
    CapturedLog log;
    using Parts = std::pair<QString, QString>;
    EXPECT_EQ(PasteKey::parsePasteKey("unknown_unknown", log.logger()), Parts("unknown", "unknown"));
    EXPECT_EQ(PasteKey::parsePasteKey("org.app_title_with_underscores", log.logger()),
              Parts("org.app", "title_with_underscores"));
    EXPECT_EQ(PasteKey::parsePasteKey("org.app_", log.logger()), Parts("org.app", ""));
    // Checked before the bad key is parsed: an empty title after an underscore is a valid result
    // and logs nothing, unlike a key with no underscore at all.
    EXPECT_TRUE(log.linesContaining("Could not parse window title").isEmpty());
    EXPECT_EQ(PasteKey::parsePasteKey("nounderscore", log.logger()), Parts("nounderscore", "unknown"));
    EXPECT_EQ(log.linesContaining("Could not parse window title from key: nounderscore").size(), 1);
}

TEST(PasteKeyTest, IdentifiersWithUnderscoresKeepTheirParts)
{
    PasteQueue queue;
    // The key text is "my_app_Notes", which parsing would split into "my" and "app_Notes". The
    // entry has to carry the parts given to make(), or the title comparison with the front window
    // below would fail.
    const PasteKey key = PasteKey::make(QStringLiteral("my_app"), QStringLiteral("Notes"));
    queue.track(key, application(5), 77, std::nullopt);
    const PasteData* entry = queue.find(key.text());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->bundlePart, "my_app");
    EXPECT_EQ(entry->titlePart, "Notes");

    FocusedWindow front{77, QStringLiteral("Notes"), application(5)};
    EXPECT_EQ(checkPasteTarget(*entry, front), PasteTargetCheck::inFront);
}

TEST(PasteHintTest, HintsFromHintJson)
{
    // A hint of 16 characters stays whole, while the one of 19 becomes its first 8 plus three
    // dots. Each line break turns into one blank, with "\r\n" counting as a single break. An
    // instruction with nothing in front gives an empty hint, which is different from no hint: that
    // is the answer for a missing or non-string value, a JSON array, or text that does not parse.
    const struct {
        QString json;
        std::optional<QString> hint;
    } cases[] = {
        {R"({"hint":"Summarise it!"})", "Summarise it!"},
        // 13 characters in front of the instruction stay whole, blanks and tabs trimmed.
        {R"({"hint":" \tThirteen char \t Operate only on the selected text please"})", "Thirteen char"},
        {R"({"hint":"Twenty characters!!"})", "Twenty c..."},
        {R"({"hint":"sixteen chars ok"})", "sixteen chars ok"},
        {R"({"hint":" a\r\nb\rc\n "})", " a b c  "},
        {R"({"hint":"Operate only on the selected text"})", ""},
        {R"({"hint":42})", std::nullopt},
        {R"({"other":"x"})", std::nullopt},
        {R"(["hint"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractHint(c.json), c.hint) << c.json.toStdString();
    }
}

TEST(PasteQueueTest, ListOrderPutsReadyEntriesFirstAndKeyOrderIgnoresStatus)
{
    PasteQueue queue;
    // Added out of order, so the sorted result cannot come from insertion order.
    for (const char* title : {"d", "a", "c", "b"}) {
        queue.track(PasteKey::make(QStringLiteral("app"), QString::fromLatin1(title)), application(1), 1, std::nullopt);
    }
    EXPECT_EQ(queue.listOrder(), QStringList({"app_a", "app_b", "app_c", "app_d"}));
    EXPECT_FALSE(queue.isFirstReady());

    ASSERT_TRUE(queue.fill("app_c", PasteContent::text("C")));
    ASSERT_TRUE(queue.fill("app_d", PasteContent::text("D")));
    EXPECT_EQ(queue.listOrder(), QStringList({"app_c", "app_d", "app_a", "app_b"}));
    // The ready row is listed first, but the shortcut only acts for the key that sorts first.
    EXPECT_EQ(queue.firstInKeyOrder(), "app_a");
    EXPECT_FALSE(queue.isFirstReady());

    queue.remove("app_a");
    queue.remove("app_b");
    EXPECT_TRUE(queue.isFirstReady());
    EXPECT_EQ(queue.firstInKeyOrder(), "app_c");
}

TEST(PasteQueueTest, Transitions)
{
    PasteQueue queue;
    const PasteKey key = PasteKey::make(QStringLiteral("app"), QStringLiteral("Doc"));

    // A text with no tracked request has nowhere to go.
    EXPECT_FALSE(queue.fill(key.text(), PasteContent::text("lost")));
    EXPECT_TRUE(queue.isEmpty());

    const quint64 first = queue.track(key, application(1), 10, QStringLiteral("hint"));
    EXPECT_FALSE(queue.find(key.text())->isReady());
    ASSERT_TRUE(queue.fill(key.text(), PasteContent::text("one")));
    EXPECT_TRUE(queue.find(key.text())->isReady());

    // A second request from the same window replaces the entry, ready or not; the first
    // request's clean-up then leaves the new one alone.
    const quint64 second = queue.track(key, application(1), 10, std::nullopt);
    EXPECT_NE(first, second);
    EXPECT_FALSE(queue.find(key.text())->isReady());
    // removePending needs both a matching request id and an entry that is still pending. Here the
    // entry is pending but the id is old; further down the id matches but the result has arrived.
    // Both calls must leave the entry in place.
    EXPECT_FALSE(queue.removePending(key.text(), first));
    ASSERT_NE(queue.find(key.text()), nullptr);

    // A result that arrived is never removed as a stuck request.
    ASSERT_TRUE(queue.fill(key.text(), PasteContent::text("two")));
    EXPECT_FALSE(queue.removePending(key.text(), second));
    EXPECT_EQ(queue.find(key.text())->content.value, "two");

    // A paste acts only on the entry it started with.
    const quint64 serial = queue.find(key.text())->serial;
    ASSERT_TRUE(queue.fill(key.text(), PasteContent::text("three")));
    // Filling an entry that is already ready gives it a new serial, so the serial read before
    // "three" arrived no longer matches and the newer text survives.
    EXPECT_FALSE(queue.removeIfSame(key.text(), serial));
    EXPECT_TRUE(queue.removeIfSame(key.text(), queue.find(key.text())->serial));

    // An image nobody asked for waits, ready.
    queue.addUntracked(key, PasteContent::image("iVBOR"), std::nullopt, std::nullopt);
    EXPECT_TRUE(queue.find(key.text())->isReady());
    EXPECT_FALSE(queue.find(key.text())->requestId.has_value());

    const quint64 stuck =
        queue.track(PasteKey::make(QStringLiteral("b"), QStringLiteral("x")), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(queue.removePending("b_x", stuck));
}

TEST(PasteTargetCheckTest, FrontWindowAgainstTheEntry)
{
    PasteQueue queue;
    queue.track(PasteKey::make(QStringLiteral("app"), QStringLiteral("  Doc  ")), application(1), 10, std::nullopt);
    // A copy, so the variations below can change it without touching the queue. The padded title
    // was trimmed for the key, which is why "app_Doc" finds it.
    const PasteData entry = *queue.find("app_Doc");
    // Same pid, but a start time of 9 instead of 1001: a different process that happens to have
    // the same number.
    RunningApplication restarted = application(1);
    restarted.startTime = 9;

    const struct {
        const char* name;
        std::optional<FocusedWindow> focused;
        PasteTargetCheck check;
    } cases[] = {
        {"its window", FocusedWindow{10, QStringLiteral("Doc"), application(1)}, PasteTargetCheck::inFront},
        {"padded title", FocusedWindow{10, QStringLiteral("\tDoc "), application(1)}, PasteTargetCheck::inFront},
        {"no title", FocusedWindow{10, std::nullopt, application(1)}, PasteTargetCheck::inFront},
        {"another tab", FocusedWindow{10, QStringLiteral("Other"), application(1)}, PasteTargetCheck::titleMismatch},
        {"another window", FocusedWindow{11, QStringLiteral("Doc"), application(1)}, PasteTargetCheck::notInFront},
        {"another process", FocusedWindow{10, QStringLiteral("Doc"), application(2)}, PasteTargetCheck::notInFront},
        {"reused pid", FocusedWindow{10, QStringLiteral("Doc"), restarted}, PasteTargetCheck::notInFront},
        {"nothing focused", std::nullopt, PasteTargetCheck::notInFront},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkPasteTarget(entry, c.focused), c.check) << c.name;
    }

    // Without a target application even the exact window and title do not count as in front.
    PasteData withoutTarget = entry;
    withoutTarget.targetApp.reset();
    EXPECT_EQ(checkPasteTarget(withoutTarget, cases[0].focused), PasteTargetCheck::notInFront);
    // An untracked image goes to its application's front window, whichever that is.
    PasteData anyWindow = entry;
    anyWindow.targetWindow.reset();
    EXPECT_EQ(checkPasteTarget(anyWindow, FocusedWindow{99, QStringLiteral("Doc"), application(1)}),
              PasteTargetCheck::inFront);
}
