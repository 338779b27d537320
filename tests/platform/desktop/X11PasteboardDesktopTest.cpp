#include "ClipboardOwner.h"
#include "platform/x11/X11Pasteboard.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(X11PasteboardDesktop, EveryOwnerChangeCountsAtOnce)
{
    X11Pasteboard pasteboard;
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    const long start = pasteboard.changeCount();
    ASSERT_TRUE(owner.copy({{"text/plain", "one"}}));
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    ASSERT_TRUE(owner.copy({{"text/plain", "two"}}));
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    ASSERT_TRUE(pasteboard.writeText("ours"));
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_FALSE(pasteboard.lastWriteWasRead());
    const auto seen = owner.read();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->value("text/plain"), "ours");
    EXPECT_TRUE(pasteboard.lastWriteWasRead());
    // A fetch by a clipboard manager before the paste chord is not the target's.
    pasteboard.forgetEarlierReads();
    EXPECT_FALSE(pasteboard.lastWriteWasRead());
    ASSERT_TRUE(owner.read());
    EXPECT_TRUE(pasteboard.lastWriteWasRead());
}

TEST(X11PasteboardDesktop, HtmlIsServedWithTheTextItsReaderSeesAsPlainText)
{
    X11Pasteboard pasteboard;
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pasteboard.writeHtml("<b>bold</b> &amp; plain<br>next"));
    const auto seen = owner.read();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->value("text/html"), "<b>bold</b> &amp; plain<br>next");
    EXPECT_EQ(seen->value("text/plain"), "bold & plain\nnext");
}

TEST(X11PasteboardDesktop, ASnapshotOfAnotherApplicationsFormatsComesBackWhole)
{
    X11Pasteboard pasteboard;
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    const QMap<QString, QByteArray> formats{
        {"text/plain", "plain"}, {"text/html", "<i>rich</i>"}, {"application/x-custom", QByteArray("\x00\x01\xff", 3)}};
    ASSERT_TRUE(owner.copy(formats));
    const PasteboardSnapshot snapshot = pasteboard.snapshot();
    EXPECT_EQ(pasteboard.text(), "plain");
    EXPECT_EQ(pasteboard.html(), "<i>rich</i>");

    ASSERT_TRUE(pasteboard.writeText("ours"));
    pasteboard.restore(snapshot);
    const auto seen = owner.read();
    ASSERT_TRUE(seen);
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        EXPECT_EQ(seen->value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST(X11PasteboardDesktop, AnEmptySnapshotLeavesTheClipboardEmpty)
{
    X11Pasteboard pasteboard;
    ASSERT_TRUE(pasteboard.writeText("ours"));
    pasteboard.restore({});
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    const auto seen = owner.read();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->isEmpty()) << seen->keys().join(u' ').toStdString();
}

// An owner that hangs must cost a bounded time (the toolkit alone waits five seconds a format),
// and a snapshot it did not hand over whole must not change the clipboard when restored.
TEST(X11PasteboardDesktop, AnOwnerThatStopsAnsweringCostsABoundedTimeAndKeepsItsClipboard)
{
    using namespace std::chrono_literals;
    const QMap<QString, QByteArray> formats{{"text/plain", "the user's"}, {"text/html", "<b>the user's</b>"}};
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "process stopped" : "lists formats, then hangs on their data");
        X11Pasteboard pasteboard;
        ClipboardOwner owner;
        ASSERT_TRUE(owner.start());
        if (stopped) {
            ASSERT_TRUE(owner.copy(formats));
            owner.stop();
        } else {
            ASSERT_TRUE(owner.copyStalling(formats, 3000ms));
        }
        const long count = pasteboard.changeCount();

        QElapsedTimer timer;
        timer.start();
        const PasteboardSnapshot snapshot = pasteboard.snapshot();
        EXPECT_LT(timer.elapsed(), 1500);
        EXPECT_FALSE(snapshot.complete);
        timer.restart();
        EXPECT_FALSE(pasteboard.text());
        EXPECT_LT(timer.elapsed(), 1500);

        pasteboard.restore(snapshot);
        EXPECT_EQ(pasteboard.changeCount(), count) << "the clipboard still belongs to its owner";
        if (stopped) {
            owner.resume();
            const auto seen = owner.read();
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->value("text/plain"), formats["text/plain"]);
            EXPECT_EQ(seen->value("text/html"), formats["text/html"]);
        }
    }
}
