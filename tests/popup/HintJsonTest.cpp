/*
 * Checks how the popup's input and chat turns become the hint JSON sent along with a request.
 * buildHintHistory turns the selection and the turns into a flat list of records, and
 * createHintJson puts that list, the hint and the sticky hint into one object. Parts with no
 * content are left out, and when none remain there is no JSON at all. The results are parsed back,
 * so the order of the keys does not matter.
 */
#include "popup/HintJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Missing JSON becomes an empty object, so a later comparison fails instead of reading an empty
// optional.
QJsonObject parsed(const std::optional<QString>& json)
{
    return json ? QJsonDocument::fromJson(json->toUtf8()).object() : QJsonObject();
}

// A new turn counts as streaming, so the flag is cleared here. A response with no value means the
// turn was never answered, which differs from an empty answer.
ChatTurn finishedTurn(const QString& query, std::optional<QString> response)
{
    ChatTurn turn = ChatTurn::begun(query);
    turn.response = std::move(response);
    turn.isStreaming = false;
    return turn;
}

} // namespace

TEST(HintJson, HintAndStickyHintAreTrimmedOfSpacesAndTabsOnly)
{
    struct Case {
        std::optional<QString> hint;
        std::optional<QString> stickyHint;
        std::optional<QJsonObject> expected; // none: no hint JSON at all
    };
    // Line breaks survive: "\tfix\n" loses its tab but keeps the newline, and a lone "\n" is still
    // a hint. Input of only spaces and tabs counts as absent.
    const Case cases[] = {
        {QStringLiteral("  fix this  "), std::nullopt, QJsonObject{{"hint", "fix this"}}},
        {QStringLiteral("\tfix\n"), std::nullopt, QJsonObject{{"hint", "fix\n"}}},
        {QStringLiteral("\n"), std::nullopt, QJsonObject{{"hint", "\n"}}},
        {std::nullopt, QStringLiteral("Tone"), QJsonObject{{"sticky_hint", "Tone"}}},
        {QStringLiteral(" a "), QStringLiteral(" \tTone "), QJsonObject{{"hint", "a"}, {"sticky_hint", "Tone"}}},
        {QStringLiteral("   "), std::nullopt, std::nullopt},
        {QStringLiteral(" \t "), QStringLiteral(" "), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {QString(), QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> json = createHintJson(c.hint, c.stickyHint, std::nullopt);
        const QString label = c.hint.value_or(QStringLiteral("<none>")) + QStringLiteral(" | ") +
                              c.stickyHint.value_or(QStringLiteral("<none>"));
        // Stops the test on a mismatch, because the comparison below reads `expected` whenever
        // there is JSON.
        ASSERT_EQ(json.has_value(), c.expected.has_value()) << label.toStdString();
        if (json) {
            // A newline inside a hint is escaped in JSON, so a raw one could come only from
            // indented output.
            EXPECT_FALSE(json->contains(u'\n')) << "compact";
            EXPECT_EQ(parsed(json), *c.expected) << label.toStdString();
        }
    }
}

TEST(HintJson, TheHistoryTravelsAsJsonTextInsideAString)
{
    const QList<ChatTurn> turns{finishedTurn(QStringLiteral("q"), QStringLiteral("r"))};
    const std::optional<QString> json =
        createHintJson(QStringLiteral("next"), std::nullopt, buildHintHistory(QStringLiteral("abc"), turns));

    const QJsonValue history = parsed(json).value(QStringLiteral("hint_history"));
    // The member is a string that holds JSON, not a nested array, so it has to be parsed a second
    // time.
    ASSERT_TRUE(history.isString());
    const QJsonArray expected{QJsonObject{{"type", "selection"}, {"content", "abc"}},
                              QJsonObject{{"type", "hint"}, {"content", "q"}},
                              QJsonObject{{"type", "response"}, {"content", "r"}}};
    EXPECT_EQ(QJsonDocument::fromJson(history.toString().toUtf8()).array(), expected);
    EXPECT_EQ(parsed(json).value(QStringLiteral("hint")), QStringLiteral("next"));
}

TEST(HintJson, AnEmptyHistoryAddsNoMember)
{
    // An empty list counts as no content, just like a missing one.
    EXPECT_EQ(createHintJson(std::nullopt, std::nullopt, QList<HintHistoryRecord>{}), std::nullopt);
    EXPECT_EQ(parsed(createHintJson(QStringLiteral("x"), std::nullopt, QList<HintHistoryRecord>{})),
              (QJsonObject{{"hint", "x"}}));
}

TEST(HintJson, HistoryHoldsAnsweredTurnsAndTheOneInProgress)
{
    using Records = QList<HintHistoryRecord>;
    const auto rec = [](const char* type, const char* content) {
        return HintHistoryRecord{{QStringLiteral("type"), QString::fromUtf8(type)},
                                 {QStringLiteral("content"), QString::fromUtf8(content)}};
    };
    ChatTurn streamingEmpty = ChatTurn::begun(QStringLiteral("s"));
    // Sets a response that exists but is empty, as opposed to the missing response of a new turn.
    streamingEmpty.response = QString();
    ChatTurn streamingPartial = ChatTurn::begun(QStringLiteral("s"));
    streamingPartial.response = QStringLiteral("par");

    struct Case {
        const char* name;
        std::optional<QString> selection;
        QList<ChatTurn> turns;
        Records expected;
    };
    // An empty answer gives a "response" record once the turn is finished, but not while it
    // streams. A turn without an answer is dropped with its question when finished, while a
    // streaming turn keeps its question. The selection, if not empty, comes before the turns,
    // which follow in order.
    const Case cases[] = {
        {"nothing", std::nullopt, {}, {}},
        {"empty selection", QString(), {}, {}},
        {"an empty answer still counts",
         std::nullopt,
         {finishedTurn(QStringLiteral("q"), QString())},
         {rec("hint", "q"), rec("response", "")}},
        {"a finished turn without an answer leaves nothing",
         std::nullopt,
         {finishedTurn(QStringLiteral("q"), std::nullopt)},
         {}},
        {"streaming with an empty partial answer", std::nullopt, {streamingEmpty}, {rec("hint", "s")}},
        {"streaming with a partial answer",
         QStringLiteral("sel"),
         {finishedTurn(QStringLiteral("q"), QStringLiteral("r")), streamingPartial},
         {rec("selection", "sel"), rec("hint", "q"), rec("response", "r"), rec("hint", "s"), rec("response", "par")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildHintHistory(c.selection, c.turns), c.expected) << c.name;
    }
}
