/*
 * Checks how a history entry copies its response and how its copy button fades. A fake pasteboard
 * takes what is copied, so a test can read back exactly which formats were written. The hover test
 * sends enter and leave events by hand and waits for the opacity to arrive at its end value.
 */
#include "CapturedLog.h"
#include "TypingTarget.h"
#include "fakes/FakePasteboard.h"

#include "popup/SimpleHistoryEntryView.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(SimpleHistoryEntryView, CopiesTheResponseInPlaceOfWhatThePasteboardHeld)
{
    CapturedLog log;
    FakePasteboard pasteboard;
    // HTML is put there first, so its absence after the click shows that copying replaces the old
    // content and does not add text beside it.
    pasteboard.copyFromOtherApplication({{{QStringLiteral("text/html"), QByteArray("<b>old</b>")}}});
    SimpleHistoryEntryView entry(QStringLiteral("Shorten this"), QStringLiteral("Done ✓\nsecond line"), pasteboard,
                                 log.logger());
    entry.copyButton()->click();
    EXPECT_EQ(pasteboard.text(), QStringLiteral("Done ✓\nsecond line"));
    EXPECT_FALSE(pasteboard.html());

    // A response without text copies the empty text.
    entry.responseLabel()->clear();
    // The entry was built with text and its label emptied later, so an empty copy shows that the
    // label is read at the time of copying.
    entry.copyResponse();
    EXPECT_EQ(pasteboard.content.formats, (QList<std::pair<QString, QByteArray>>{{QStringLiteral("text/plain"), {}}}));
}

TEST(SimpleHistoryEntryView, TheCopyButtonIsFullStrengthOnlyUnderThePointer)
{
    CapturedLog log;
    FakePasteboard pasteboard;
    SimpleHistoryEntryView entry(QStringLiteral("q"), QStringLiteral("a"), pasteboard, log.logger());
    EXPECT_EQ(entry.copyButtonOpacity(), SimpleHistoryEntryView::restingOpacity);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(entry.copyButton(), &enter);
    EXPECT_TRUE(waitUntil([&] { return entry.copyButtonOpacity() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(entry.copyButton(), &leave);
    EXPECT_TRUE(waitUntil([&] { return entry.copyButtonOpacity() == 0.6; }));
    // Leaving half-way through a fade turns it around.
    QApplication::sendEvent(entry.copyButton(), &enter);
    QApplication::sendEvent(entry.copyButton(), &leave);
    EXPECT_TRUE(waitUntil([&] { return entry.copyButtonOpacity() == 0.6; }));
    // Entering the entry elsewhere changes nothing.
    QApplication::sendEvent(entry.requestLabel(), &enter);
    EXPECT_EQ(entry.copyButtonOpacity(), 0.6);
}
