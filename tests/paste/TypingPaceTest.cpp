#include "paste/TypingPace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// A run whose every wait is followed by `late` of overshoot before the next pause starts; returns
// the waits asked for.
std::vector<milliseconds> waits(const std::vector<milliseconds>& pauses, nanoseconds late,
                                nanoseconds stallBeforeThird = 0ns)
{
    nanoseconds now = 1h;
    TypingPace pace([&now] { return now; });
    std::vector<milliseconds> asked;
    for (std::size_t i = 0; i < pauses.size(); ++i) {
        if (i == 2) {
            now += stallBeforeThird;
        }
        const milliseconds wait = pace.wait(pauses[i]);
        asked.push_back(wait);
        now += wait + late;
    }
    return asked;
}

milliseconds sum(const std::vector<milliseconds>& values)
{
    milliseconds total = 0ms;
    for (const milliseconds value : values) {
        total += value;
    }
    return total;
}

} // namespace

TEST(TypingPace, OnTimeWakeUpsWaitEveryPauseInFull)
{
    EXPECT_EQ(waits({2ms, 10ms, 2ms, 20ms}, 0ns), (std::vector<milliseconds>{2ms, 10ms, 2ms, 20ms}));
}

TEST(TypingPace, LateWakeUpsAreMadeUpSoALongRunKeepsItsSchedule)
{
    std::vector<milliseconds> pauses;
    for (int i = 0; i < 500; ++i) {
        pauses.insert(pauses.end(), {2ms, 10ms});
    }
    const nanoseconds late = 400us;
    const std::vector<milliseconds> asked = waits(pauses, late);

    // Counted wait by wait, the overshoot would add 400 ms to the 6 s run.
    const nanoseconds took = sum(asked) + late * asked.size();
    EXPECT_LE(took, sum(pauses) + 1ms);
    EXPECT_GE(took, sum(pauses) - 1ms);
}

TEST(TypingPace, NoPauseIsCutBelowHalfItsLength)
{
    // A key that took 50 ms to go down is not made up by pressing the next ones back to back: the
    // pause after it is halved once, then the schedule goes on from there.
    const std::vector<milliseconds> asked = waits({2ms, 10ms, 2ms, 10ms, 2ms, 10ms}, 0ns, 50ms);
    EXPECT_EQ(asked, (std::vector<milliseconds>{2ms, 10ms, 1ms, 10ms, 2ms, 10ms}));

    for (const nanoseconds late : {300us, 700us, 1500us}) {
        const std::vector<milliseconds> slow = waits({2ms, 10ms, 2ms, 10ms, 2ms, 10ms}, late);
        for (std::size_t i = 0; i < slow.size(); ++i) {
            EXPECT_GE(slow[i], (i % 2 == 0 ? 1ms : 5ms)) << "wait " << i << " with " << late.count() << " ns late";
        }
    }
}
