/*
 * Puts a LabelLinkStop on a QLabel and checks the three things it adds: a place over the linked
 * words, keys that activate the link, and absence when the text has no link. The expected place
 * comes from the pixels the label paints, not from a layout calculation. Text set after the stop
 * was made is followed by a call to placeOverLink before the stop is checked again.
 */
#include "ui/LabelLinkStop.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The link is two words long so that a narrow label can break it across lines.
const QString linked = QStringLiteral("What's New:<br><br>Agent Mode - More capabilities to operate across your apps."
                                      "<br><br>Visit our <a href=\"https://docs.example.com/notes\">Update "
                                      "Notice</a> for the full details!");

// Where the label draws in its link colour, in its own coordinates.
QRect linkPixels(QLabel& label)
{
    const QImage drawn = label.grab().toImage();
    const QColor linkColour = label.palette().color(QPalette::Link);
    QRect found;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y) == linkColour) {
                // Uniting with a null rectangle gives the other one, so the first match starts the
                // bounds: pixels (3,5) and (7,6) give x 3, y 5, width 5, height 2. With no match
                // the result stays null, which the caller must rule out, since any stop would seem
                // to cover it.
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

} // namespace

// The stop lies over the words the label draws as its link, however the label places its text.
TEST(LabelLinkStop, LiesOverTheLinkedWordsWhereverTheLabelDrawsThem)
{
    struct Case {
        const char* what;
        Qt::Alignment alignment;
        int margin;
        QSize size;
    };
    // Labels much larger than their text leave room for a wrong offset to show; the 100 pixel
    // width forces the wrap, where one rectangle has to span both pieces of the link.
    const Case cases[] = {
        {"the label's own alignment, in a label taller than its text", Qt::AlignLeft | Qt::AlignVCenter, 0, {380, 300}},
        {"at the top", Qt::AlignLeft | Qt::AlignTop, 0, {380, 300}},
        {"at the bottom", Qt::AlignLeft | Qt::AlignBottom, 0, {380, 300}},
        {"right-aligned", Qt::AlignRight | Qt::AlignTop, 0, {380, 200}},
        {"centred, inside a margin", Qt::AlignHCenter | Qt::AlignVCenter, 12, {380, 240}},
        {"the words wrapped over two lines", Qt::AlignLeft | Qt::AlignTop, 0, {100, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setWordWrap(true);
        label.setText(linked);
        label.setAlignment(c.alignment);
        label.setMargin(c.margin);
        label.setFixedSize(c.size);
        auto* stop = new LabelLinkStop(&label);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));

        const QRect drawn = linkPixels(label);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(stop->isVisible());
        EXPECT_TRUE(stop->geometry().contains(drawn)) << "the link's pixels reach outside the stop";
        // Not much more than the words: a line's leading above and below, a letter at each side.
        const int line = label.fontMetrics().height();
        // The check before this one sets the least the stop may cover, this one the most. Without
        // it a stop filling the whole label would pass.
        EXPECT_TRUE(drawn.adjusted(-line, -line, line, line).contains(stop->geometry()));
        EXPECT_EQ(stop->href(), QStringLiteral("https://docs.example.com/notes"));
        EXPECT_EQ(stop->accessibleName(), QStringLiteral("Update Notice"));
    }
}

TEST(LabelLinkStop, ReturnEnterAndSpaceActivateTheLinkAndNoOtherKeyDoes)
{
    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(linked);
    auto* stop = new LabelLinkStop(&label);
    QSignalSpy activated(&label, &QLabel::linkActivated);

    QTest::keyClick(stop, Qt::Key_Return);
    QTest::keyClick(stop, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(stop, Qt::Key_Space);
    QTest::keyClick(stop, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(stop, Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(stop, Qt::Key_A);

    // Three of the six presses count: Return, the keypad's Enter with its own modifier, and Space.
    // A press that activated twice would break the count as well.
    ASSERT_EQ(activated.size(), 3);
    for (const QList<QVariant>& arguments : activated) {
        EXPECT_EQ(arguments.at(0).toString(), QStringLiteral("https://docs.example.com/notes"));
    }
}

TEST(LabelLinkStop, IsNoStopWhileTheLabelHasNoLink)
{
    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(QStringLiteral("Plain words"));
    auto* stop = new LabelLinkStop(&label);
    label.show();
    EXPECT_FALSE(stop->isVisible());

    label.setText(linked);
    stop->placeOverLink();
    EXPECT_TRUE(stop->isVisible());
    label.setText(QStringLiteral("Plain again"));
    stop->placeOverLink();
    EXPECT_FALSE(stop->isVisible());
    // The old address has to go along with the stop, or it would still name a link the label no
    // longer shows.
    EXPECT_TRUE(stop->href().isEmpty());
}
