#include "ClipboardOwner.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11SelectionReader.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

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

// An owner that quits leaves the clipboard empty, which brings nothing newer: a copy of ours made
// meanwhile may still land.
TEST(X11PasteboardDesktop, AnOwnerThatQuitsChangesNoCount)
{
    X11Pasteboard pasteboard;
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(owner.copy({{"text/plain", "one"}}));
    const long count = pasteboard.changeCount();
    owner.quit();
    EXPECT_EQ(pasteboard.changeCount(), count);
}

// A paste in a browser asks for the formats again and again before it inserts; what a clipboard
// manager or another tool asks meanwhile tells nothing of it.
TEST(X11PasteboardDesktop, AWriteIsBeingReadByTheApplicationThatLastAskedForIt)
{
    X11Pasteboard pasteboard;
    ASSERT_TRUE(pasteboard.writeText("ours"));
    pasteboard.forgetEarlierReads();
    // Made first: the server hands a client's number on once it has gone.
    X11SelectionReader bystander(X11Connection::sessionDisplayName(), "CLIPBOARD");
    // The asker's own thread waits for the answer, which comes from this one.
    QFuture<xcb_window_t> asked = QtConcurrent::run([] {
        X11SelectionReader reader(X11Connection::sessionDisplayName(), "CLIPBOARD");
        return reader.targets(QDeadlineTimer(5000)) ? reader.requestor() : xcb_window_t(XCB_WINDOW_NONE);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isFinished(); }, 6000));
    const xcb_window_t asker = asked.result();
    ASSERT_NE(asker, xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_TRUE(pasteboard.lastWriteIsBeingReadBy(asker, 10s));
    EXPECT_FALSE(pasteboard.lastWriteIsBeingReadBy(bystander.requestor(), 10s));

    QTest::qWait(50);
    EXPECT_FALSE(pasteboard.lastWriteIsBeingReadBy(asker, 20ms)) << "quiet for longer than asked";
    pasteboard.forgetEarlierReads();
    EXPECT_FALSE(pasteboard.lastWriteIsBeingReadBy(asker, 10s));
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
