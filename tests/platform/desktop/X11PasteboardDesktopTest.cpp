#include "ClipboardOwner.h"
#include "platform/x11/X11Pasteboard.h"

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
