// Work handed between the loop and its workers: answers come back on the loop, no job waits behind another,
// and a worker that has finished takes the next job.
#include "frontend/loop_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <thread>

namespace pictolock::frontend {
namespace {

// The phone edition is built without threads and never hands work off its loop: nothing to try there.
#ifndef __EMSCRIPTEN__

std::size_t threadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Runs the loop's side until `done` holds, as a loop that is woken for each answer would.
template <typename Done>
void turnLoopUntil(LoopQueue& queue, Done done) {
    for (int turn = 0; turn < 5000 && !done(); ++turn) {
        queue.runPosted();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(LoopQueue, AJobRunsOffTheLoopAndItsAnswerOnTheLoop) {
    LoopQueue queue;
    const std::thread::id loop = std::this_thread::get_id();
    std::atomic<bool> offLoop = false;
    std::thread::id answeredOn;
    queue.runOffLoop([&] {
        offLoop = std::this_thread::get_id() != loop;
        return std::function<void()>([&] { answeredOn = std::this_thread::get_id(); });
    });
    queue.waitForJobs();
    EXPECT_TRUE(offLoop);
    EXPECT_EQ(queue.jobsInFlight(), 0u);
    EXPECT_EQ(answeredOn, std::thread::id()) << "the answer waits for the loop's turn";
    EXPECT_TRUE(queue.runPosted());
    EXPECT_EQ(answeredOn, loop);
}

TEST(LoopQueue, AFinishedWorkerTakesTheNextJob) {
    LoopQueue queue;
    // Each job counts the jobs its thread has run; a thread started afresh for every job would count 1 each
    // time.
    thread_local int jobsOnThisThread = 0;
    int mostOnOneThread = 0;
    for (int i = 0; i < 5; ++i) {
        std::atomic<int> seen = 0;
        queue.runOffLoop([&] {
            seen = ++jobsOnThisThread;
            return std::function<void()>();
        });
        queue.waitForJobs();
        mostOnOneThread = std::max(mostOnOneThread, seen.load());
    }
    EXPECT_EQ(mostOnOneThread, 5);
}

TEST(LoopQueue, AJobNeverWaitsBehindABusyOne) {
    LoopQueue queue;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> slowDone = false, quickDone = false;
    queue.runOffLoop([&, released] {  // a report to a server that does not answer, say
        released.wait();
        slowDone = true;
        return std::function<void()>();
    });
    queue.runOffLoop([&] { return std::function<void()>([&] { quickDone = true; }); });
    turnLoopUntil(queue, [&] { return quickDone.load(); });
    EXPECT_TRUE(quickDone) << "the second job finished while the first still ran";
    EXPECT_FALSE(slowDone);
    EXPECT_EQ(queue.jobsInFlight(), 1u);
    release.set_value();
    queue.waitForJobs();
    EXPECT_TRUE(slowDone);
}

TEST(LoopQueue, IdleWorkersEndWhenTheLoopGoesStillAndAJobAfterStartsOneAgain) {
    LoopQueue queue;
    const std::size_t before = threadsOfThisProcess();
    queue.runOffLoop([] { return std::function<void()>(); });
    queue.waitForJobs();
    EXPECT_EQ(threadsOfThisProcess(), before + 1) << "the worker waits for the next job";
    queue.letIdleWorkersGo();
    std::size_t now = threadsOfThisProcess();
    for (int i = 0; i < 200 && now > before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = threadsOfThisProcess();
    }
    EXPECT_EQ(now, before) << "a still game keeps no worker";
    std::atomic<bool> ran = false;
    queue.runOffLoop([&] {
        ran = true;
        return std::function<void()>();
    });
    queue.waitForJobs();
    EXPECT_TRUE(ran);
}

TEST(LoopQueue, GoingWaitsForTheJobsInFlight) {
    std::atomic<bool> finished = false;
    {
        LoopQueue queue;
        queue.runOffLoop([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
            return std::function<void()>();
        });
    }
    EXPECT_TRUE(finished);
}

#endif

}  // namespace
}  // namespace pictolock::frontend
