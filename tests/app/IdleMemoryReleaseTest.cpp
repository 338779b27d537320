#include "ProcessTree.h"

#include "app/IdleMemoryRelease.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

TEST(IdleMemoryReleaseTest, ReleasesOnceAfterAQuietWhileThatEachKeyOrClickStartsAgain)
{
    int releases = 0;
    // Each step below comes well within the quiet while, also on a loaded machine.
    IdleMemoryRelease idle(1500ms, [&] { ++releases; });
    QLineEdit field;
    QSignalSpy released(&idle, &IdleMemoryRelease::released);

    // Keys and clicks in a window of the application, then global shortcuts alone.
    const auto busyFor = [](std::chrono::milliseconds time, const std::function<void()>& act) {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < time.count()) {
            QTest::qWait(150);
            act();
        }
    };
    int step = 0;
    busyFor(2500ms, [&] {
        if (++step % 2 == 0) {
            QTest::keyClick(&field, Qt::Key_A);
        } else {
            QTest::mouseClick(&field, Qt::LeftButton);
        }
    });
    EXPECT_EQ(releases, 0) << "the user typed and clicked for longer than the quiet while";
    busyFor(2500ms, [&] { idle.noteActivity(); });
    EXPECT_EQ(releases, 0) << "the user pressed shortcuts for longer than the quiet while";

    ASSERT_TRUE(released.wait(5000));
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(idle.isCountingDown()) << "until the user comes back, it stays released";

    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_TRUE(idle.isCountingDown());
    ASSERT_TRUE(released.wait(5000));
    EXPECT_EQ(releases, 2);
}

// Freed blocks below one that lives on stay resident, as the allocator gives back only the top of
// a heap by itself.
TEST(IdleMemoryReleaseTest, GivesBackTheFreedPagesBelowABlockStillInUse)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    constexpr int kBlocks = 16 * 1024;
    constexpr size_t kBlockSize = 4000;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::make_unique<char[]>(kBlockSize));
        blocks.back()[0] = 1;
    }
    const auto stillInUse = std::make_unique<char[]>(kBlockSize);
    stillInUse[0] = 1;
    blocks.clear();
    const qint64 before = ProcessTree::anonymousKiB(QCoreApplication::applicationPid());

    IdleMemoryRelease::releaseWhatIsRebuilt();

    // 64 MB were freed; most of it goes.
    EXPECT_LT(ProcessTree::anonymousKiB(QCoreApplication::applicationPid()), before - 40 * 1024) << before;
}
