/*
 * Checks that WriteBehind gathers requests into one delayed save on a thread of its own, while a
 * flush or the destructor runs a due save at once on the calling thread.
 */
#include "core/WriteBehind.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kDelay = 200ms;

} // namespace

TEST(WriteBehind, ABurstOfRequestsMakesOneSaveOnItsOwnThread)
{
    // Atomic, because the callback writes them on another thread while this one polls.
    std::atomic<int> saves = 0;
    std::atomic<bool> savedOnCaller = false;
    const std::thread::id caller = std::this_thread::get_id();
    WriteBehind writeBehind(kDelay, [&] {
        savedOnCaller = std::this_thread::get_id() == caller;
        ++saves;
    });

    for (int i = 0; i < 100; ++i) {
        writeBehind.request();
    }
    EXPECT_EQ(saves, 0) << "saved before the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > 0; }, 5000));
    // Three more delays, 600 ms, in which a wrong second save would show.
    QTest::qWait(3 * int(kDelay.count()));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(savedOnCaller);

    // A later change is saved again.
    writeBehind.request();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saves == 2; }, 5000));
}

TEST(WriteBehind, FlushAndDestructionSaveWhatIsDueOnTheCallersThread)
{
    for (const bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "destruction" : "flush");
        int saves = 0;
        {
            // An hour never passes during the test, so a save can only come from the flush or the
            // destructor.
            WriteBehind writeBehind(1h, [&] { ++saves; });
            writeBehind.request();
            if (!byDestruction) {
                writeBehind.flush();
                EXPECT_EQ(saves, 1);
            }
        }
        EXPECT_EQ(saves, 1) << "saved twice, or not at all";
    }
}
