/*
 * Checks the popup's send button, input placeholder and selection label as plain results of their
 * arguments, without a popup or a controller. Each test walks through a table of cases. Write is
 * the mode in which an answer on show changes what an empty input offers, from sending a message
 * to inserting the answer into the application.
 */
#include "popup/PopupInputTexts.h"
#include "popup/SendButtonState.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Keeps the tables short; it converts to an empty optional of either kind used here, an
// application name or a turn.
const std::nullopt_t none = std::nullopt;

// Blank input counts as empty, be it "" or " \n". With empty input Agent stays enabled anyway, Ask
// needs an earlier answer, and Write turns from sending to inserting once there is one. Without a
// known application the tooltip says "app".
TEST(HintPopupInputTest, SendButtonFollowsModeInputAndAnswer)
{
    struct Case {
        const char* mode;
        const char* input;
        bool answered;
        std::optional<QString> app;
        SendButtonState expected;
    };
    const QString arrow = QStringLiteral("arrow.up");
    const QList<Case> cases{
        {"Agent", "", false, none, {arrow, "Send message to Agent (↩︎)", true}},
        {"Ask", " \n", false, none, {arrow, "Send message to Quorbelle (↩︎)", false}},
        {"Ask", "", true, none, {arrow, "Send message to Quorbelle (↩︎)", true}},
        {"Write", "draft", false, none, {arrow, "Send (↩︎)", true}},
        {"Write", "", false, none, {arrow, "Send (↩︎)", false}},
        {"Write", "more", true, QStringLiteral("Editor"), {arrow, "Send follow-up (↩︎)", true}},
        {"Write", "", true, QStringLiteral("Editor"), {"sparkles", "Insert response to Editor", true}},
        {"Write", "  ", true, none, {"sparkles", "Insert response to app", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " '" << c.input << "' " << c.answered);
        const SendButtonState state =
            SendButtonState::make(QString::fromUtf8(c.mode), QString::fromUtf8(c.input), c.answered, c.app);
        EXPECT_EQ(state.symbol, c.expected.symbol);
        EXPECT_EQ(state.tooltip, c.expected.tooltip);
        EXPECT_EQ(state.enabled, c.expected.enabled);
    }
}

TEST(HintPopupInputTest, PlaceholderFollowsTheModeAndInWriteTheShownAnswers)
{
    // A turn just begun is still streaming and has no text, yet with the preview on it already
    // brings up the follow-up placeholder.
    ChatTurn streaming = ChatTurn::begun(QStringLiteral("q"));
    ChatTurn answered = ChatTurn::begun(QStringLiteral("q"));
    answered.isStreaming = false;
    answered.response = QStringLiteral("a");
    // Finished but without text: of the three turns, this one leaves the ordinary Write
    // placeholder in place even with the preview on.
    ChatTurn empty = answered;
    empty.response = QString();
    struct Case {
        const char* mode;
        bool preview;
        std::optional<ChatTurn> last;
        const char* expected;
    };
    // Ask and Agent keep their own text whatever the preview and the turn are, and an unknown mode
    // gives an empty placeholder, not a fallback.
    const QList<Case> cases{
        {"Ask", true, answered, "Ask anything to Quorbelle (⇅ for history)"},
        {"Agent", false, none, "Plan, search, work with Quorbelle (⇅ for history)"},
        {"Write", true, streaming, "Follow-up or press Enter to paste to app"},
        {"Write", true, answered, "Follow-up or press Enter to paste to app"},
        {"Write", true, empty, "Write anything with Quorbelle (⇅ for history)"},
        {"Write", false, answered, "Write anything with Quorbelle (⇅ for history)"},
        {"Write", true, none, "Write anything with Quorbelle (⇅ for history)"},
        {"Other", true, answered, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.preview);
        EXPECT_EQ(PopupInputTexts::placeholder(QString::fromUtf8(c.mode), c.preview, c.last),
                  QString::fromUtf8(c.expected));
    }
}

// The count is the number of line feeds plus one. "word\n" has an empty piece after its feed and
// gives 2, and "a\n\nb" gives 3 with the empty piece in the middle. A count of 1 takes the
// singular.
TEST(HintPopupInputTest, SelectionPillCountsThePiecesBetweenLineFeeds)
{
    for (const auto& [selection, expected] :
         {std::pair{"word", "Selected Text: 1 line"}, std::pair{"two\nwords", "Selected Text: 2 lines"},
          std::pair{"word\n", "Selected Text: 2 lines"}, std::pair{"a\n\nb", "Selected Text: 3 lines"}}) {
        EXPECT_EQ(PopupInputTexts::selectionPill(QString::fromUtf8(selection)), QString::fromUtf8(expected));
    }
}

} // namespace
