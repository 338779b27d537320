/*
 * Drives a real CustomTextField with synthetic key presses and checks history recall on the arrow
 * keys, the editing shortcuts, the height, the textEdited signal and how emoji are drawn. In the
 * fixture, a key press in the field runs one of three callbacks, the navigator answers with the
 * text to show, and setText puts that text back into the field. The first callback decides whether
 * recall is allowed at all. Recall also depends on the caret, so tests place it before pressing a
 * key.
 */
#include "popup/CustomTextField.h"
#include "CapturedLog.h"
#include "popup/HintHistoryNavigator.h"

#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// A field wired to a real history navigator, as the popup wires it to its view model.
class CustomTextFieldTest : public ::testing::Test {
protected:
    CustomTextFieldTest()
    {
        // The callbacks run later, on key presses, and read the fixture's members at that moment,
        // so changing the list or the flag takes effect without setting them again.
        field.setHistory({[this] { return !lastTurnAnswered; },
                          [this] {
                              // The current text goes along so that the navigator can keep it as
                              // the draft to return to. No value means there is nothing older, and
                              // the field stays as it is.
                              if (const auto text = navigator.up(history, field.text())) {
                                  field.setText(*text);
                              }
                          },
                          [this] {
                              // Needs no current text: the draft was saved by the first step up.
                              if (const auto text = navigator.down(history)) {
                                  field.setText(*text);
                              }
                          }});
        // The width is fixed so that the long text in the height test has to wrap.
        field.resize(300, field.sizeHint().height());
        field.show();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&field, key, modifiers);
    }
    void putCaret(int position)
    {
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(position);
        field.setTextCursor(cursor);
    }

    CapturedLog log;
    HintHistoryNavigator navigator{log.logger()};
    // Oldest first, so the walk up begins at the last element.
    QStringList history{QStringLiteral("oldest"), QStringLiteral("newest")};
    bool lastTurnAnswered = false;
    // Declared last, so it is destroyed before the navigator, list and flag that its callbacks
    // reach through `this`.
    CustomTextField field;
};

TEST_F(CustomTextFieldTest, UpAtTheStartRecallsEarlierQuestionsOneByOne)
{
    press(Qt::Key_Up);
    EXPECT_EQ(field.text(), QStringLiteral("newest"));
    // After the recall the caret stands behind "newest", where Up would not recall, so it is moved
    // back to the start.
    putCaret(0);
    press(Qt::Key_Up);
    EXPECT_EQ(field.text(), QStringLiteral("oldest"));
    press(Qt::Key_Down); // the caret went to the end with the recalled text
    EXPECT_EQ(field.text(), QStringLiteral("newest"));
}

TEST_F(CustomTextFieldTest, ArrowKeysRecallOnlyAtTheirEdgeWithoutModifiersWhileTheLastTurnIsUnanswered)
{
    struct Case {
        const char* name;
        QString text;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool answered;
        bool recalls;
    };
    // Five units in all: caret 5 is the end, and caret 3 lies just before the emoji, where Down
    // must not recall yet.
    const QString emoji = QStringLiteral("hi 👋"); // the emoji is two UTF-16 units
    const QList<Case> cases{
        {"up in the middle", QStringLiteral("draft"), 2, Qt::Key_Up, Qt::NoModifier, false, false},
        {"up while answered", QString(), 0, Qt::Key_Up, Qt::NoModifier, true, false},
        {"up waiting for the answer", QString(), 0, Qt::Key_Up, Qt::NoModifier, false, true},
        {"down after an emoji", emoji, int(emoji.size()), Qt::Key_Down, Qt::NoModifier, false, true},
        {"down before the emoji", emoji, int(emoji.size()) - 2, Qt::Key_Down, Qt::NoModifier, false, false},
        {"shift up", QString(), 0, Qt::Key_Up, Qt::ShiftModifier, false, false},
        {"alt down", QStringLiteral("x"), 1, Qt::Key_Down, Qt::AltModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        navigator.end();
        int steps = 0;
        // Counters replace the navigator, so a step is seen without the text changing. They refer
        // to this round's `c` and `steps`, which is why each round sets them anew before its key
        // press.
        field.setHistory({[&] { return !c.answered; }, [&] { ++steps; }, [&] { ++steps; }});
        field.setText(c.text);
        putCaret(c.caret);
        press(c.key, c.modifiers);
        EXPECT_EQ(steps, c.recalls ? 1 : 0);
        EXPECT_EQ(field.text(), c.text);
    }
}

TEST_F(CustomTextFieldTest, EditingShortcutsActOnTheFieldAndCtrlShiftZIsNotUndo)
{
    QTest::keyClicks(&field, QStringLiteral("one two"));
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field.textCursor().selectedText(), QStringLiteral("one two"));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("one two"));
    // The paste is undone as one step, back to the empty field that the cut left.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QString());
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // the text field's own redo
    EXPECT_EQ(field.text(), QStringLiteral("one two"));
}

TEST_F(CustomTextFieldTest, GrowsLineByLineAndShrinksBack)
{
    const int oneLine = field.height();
    field.setText(QStringLiteral("a\nb\nc"));
    const int threeLines = field.height();
    // Going from one line to three adds exactly two line spacings; margins and frame must not be
    // counted again.
    EXPECT_EQ(threeLines - oneLine, 2 * field.fontMetrics().lineSpacing());
    // Turns 200 letters into 100 pairs of "w ", a single paragraph that grows the field by
    // wrapping alone.
    field.setText(QString(200, QLatin1Char('w')).replace(QLatin1String("ww"), QLatin1String("w ")));
    EXPECT_GT(field.height(), threeLines);
    field.setText(QStringLiteral("a"));
    EXPECT_EQ(field.height(), oneLine);
}

TEST_F(CustomTextFieldTest, OnlyTheUsersEditsAreReportedAndEqualTextIsNotRewritten)
{
    QStringList edits;
    QObject::connect(&field, &CustomTextField::textEdited, [&](const QString& text) { edits.append(text); });
    QTest::keyClicks(&field, QStringLiteral("ab"));
    field.setText(QStringLiteral("recalled"));
    putCaret(3);
    field.setText(QStringLiteral("recalled"));
    // A recall moves the caret to the end, so a caret still at 3 shows that the second, equal
    // setText left the document alone.
    EXPECT_EQ(field.textCursor().position(), 3);
    EXPECT_EQ(edits, (QStringList{"a", "ab"}));
}

TEST_F(CustomTextFieldTest, EmojiSequencesStayOnePictureWhileTheTextStaysAsTyped)
{
    const QString manMage = QString::fromUtf8("\U0001F9D9\u200D\u2642\uFE0F");
    const QString writingHand = QString::fromUtf8("\u270D\uFE0F");
    const QString germanFlag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
    const QString wavingHand = QString::fromUtf8("\U0001F44B\U0001F3FD");
    const QString healthWorker = QString::fromUtf8("\U0001F9D1\U0001F3FD\u200D\u2695\uFE0F");
    for (const QString& sequence : {manMage, writingHand, germanFlag, wavingHand, healthWorker}) {
        SCOPED_TRACE(sequence.toStdString());
        field.selectAll();
        field.insertPlainText(sequence);

        // Qt hands out the end of the line's blank with the sequence's glyphs.
        qsizetype pictures = 0;
        // Each run holds glyphs of one font, so a sequence split between fonts shows up as several
        // runs.
        for (const QGlyphRun& run : field.document()->firstBlock().layout()->glyphRuns(0, int(sequence.size()))) {
            if (run.rawFont().familyName() == QStringLiteral("Noto Color Emoji")) {
                pictures += run.glyphIndexes().size();
                continue;
            }
            // The blank has a different index in each font, so it is looked up in the run's own
            // font.
            const quint32 blank = run.rawFont().glyphIndexesForString(QStringLiteral(" ")).value(0);
            for (const quint32 glyph : run.glyphIndexes()) {
                EXPECT_EQ(glyph, blank) << "a part of the sequence in " << run.rawFont().familyName().toStdString();
            }
        }
        // The man mage is five UTF-16 units and the health worker seven, yet each must end as a
        // single glyph. Zero would mean that the emoji font was not used.
        EXPECT_EQ(pictures, 1) << "shown as one picture";
    }

    const QString typed = QStringLiteral("Ask ") + manMage + QStringLiteral(" or ") + germanFlag;
    field.selectAll();
    field.insertPlainText(typed);
    EXPECT_EQ(field.text(), typed);
    // The variable holds the path of the image to write; unset or empty, no picture is saved.
    if (!qEnvironmentVariableIsEmpty("QUORBELLE_TEST_SCREENSHOT")) {
        field.grab().save(qEnvironmentVariable("QUORBELLE_TEST_SCREENSHOT"));
    }
    // Covers just the three letters of "Ask", ahead of the first emoji.
    const QList<QGlyphRun> words = field.document()->firstBlock().layout()->glyphRuns(0, 3);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_NE(words.first().rawFont().familyName(), QStringLiteral("Noto Color Emoji")) << "words keep their font";
}

} // namespace
