#include "ProcessTree.h"

#include "app/IdleMemoryRelease.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

TEST(IdleMemoryReleaseTest, ReleasesOnceAfterAQuietWhileThatEachKeyOrClickStartsAgain)
{
    int releases = 0;
    IdleMemoryRelease idle(300ms, [&] { ++releases; });
    QLineEdit field;
    QSignalSpy released(&idle, &IdleMemoryRelease::released);

    // Typing keeps it from releasing.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(150);
        QTest::keyClick(&field, Qt::Key_A);
    }
    QTest::qWait(150);
    QTest::mouseClick(&field, Qt::LeftButton);
    QTest::qWait(150);
    idle.noteActivity();
    QTest::qWait(150);
    EXPECT_EQ(releases, 0);

    ASSERT_TRUE(released.wait(1000));
    EXPECT_EQ(releases, 1);
    // Until the user comes back, it stays released.
    QTest::qWait(600);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(idle.isCountingDown());

    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_TRUE(idle.isCountingDown());
    ASSERT_TRUE(released.wait(1000));
    EXPECT_EQ(releases, 2);
}

// Freed blocks below one that lives on stay resident, as the allocator gives back only the top of
// a heap by itself.
TEST(IdleMemoryReleaseTest, GivesBackTheFreedPagesBelowABlockStillInUse)
{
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
