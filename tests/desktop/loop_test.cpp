// The desktop loop's inbox and timers: work from other threads and timers run on the loop, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "frontend/loop_clock.h"
#include "frontend/loop_queue.h"

namespace pictolock::frontend {
namespace {

TEST(LoopQueue, PostedWorkRunsOnlyWhenTheLoopTakesItAndInOrder) {
    LoopQueue queue;
    std::vector<std::string> ran;
    // The closure posts to the queue that is running it, so runPosted() has to allow a post from
    // inside its own work.
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("posted while running"); });
    });
    queue.post([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    // One call runs the batch waiting when it began, here two items; the third needs the next
    // call, so work that keeps posting cannot hold the loop.
    EXPECT_TRUE(queue.runPosted());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"})) << "work posted while running waits a turn";
    EXPECT_TRUE(queue.runPosted());
    EXPECT_EQ(ran.back(), "posted while running");
    EXPECT_FALSE(queue.runPosted());
}

TEST(LoopQueue, AWorkersAnswerComesBackToTheLoopAndWakesIt) {
    LoopQueue queue;
    // Atomic because the wake-up may be called from the worker's thread.
    std::atomic<int> wakeUps = 0;
    queue.setWakeUp([&] { ++wakeUps; });
    std::string seen;
    // The outer function runs off the loop and returns the inner one, which runPosted() later runs
    // here, so seen needs no lock.
    queue.runOffLoop([&seen] { return std::function<void()>([&seen] { seen = "on the loop"; }); });
    // Without this wait the checks below would race with the worker.
    queue.waitForJobs();
    EXPECT_EQ(queue.jobsInFlight(), 0u);
    EXPECT_TRUE(seen.empty()) << "the answer waits for the loop";
    EXPECT_TRUE(queue.runPosted());
    EXPECT_EQ(seen, "on the loop");
    EXPECT_EQ(wakeUps.load(), 1);
}

TEST(LoopTimers, TimersFireOnceAtTheirDeadlineInDeadlineOrder) {
    VirtualLoopClock clock;
    LoopTimers timers(clock);
    std::vector<std::string> fired;
    // Set first but due last, so the order fired cannot come from the order set; the two at 300
    // tie and keep theirs.
    timers.fireOnceAfter(Millis{2000}, [&] { fired.push_back("hint"); });
    timers.fireOnceAfter(Millis{300}, [&] { fired.push_back("ad"); });
    timers.fireOnceAfter(Millis{300}, [&] { fired.push_back("ad, set later"); });

    EXPECT_EQ(timers.nextDeadline(), Millis{300}) << "the loop sleeps until then";
    clock.advanceTo(Millis{299});
    EXPECT_FALSE(timers.fireDue());
    // Jumps past both 300 and 2000, so a single fireDue() must run all three.
    clock.advanceTo(Millis{2500});
    EXPECT_TRUE(timers.fireDue());
    EXPECT_EQ(fired, (std::vector<std::string>{"ad", "ad, set later", "hint"}));
    EXPECT_FALSE(timers.pending());
    EXPECT_EQ(timers.nextDeadline(), std::nullopt);
    EXPECT_FALSE(timers.fireDue()) << "a one-shot timer fires once";
}

TEST(LoopTimers, ATimerSetWhileFiringWaitsForItsOwnDeadline) {
    VirtualLoopClock clock;
    LoopTimers timers(clock);
    int fired = 0;
    timers.fireOnceAfter(Millis{0}, [&] {
        ++fired;
        // Due at once, since the clock stays put, yet left for the next fireDue().
        timers.fireOnceAfter(Millis{0}, [&] { ++fired; });
    });
    timers.fireDue();
    EXPECT_EQ(fired, 1);
    timers.fireDue();
    EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace pictolock::frontend
