// A front end loop's inbox: work handed over from other threads (or from inside a call) to run on the loop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace pictolock::frontend {

class LoopQueue {
public:
    // Any thread: `work` runs on the loop's thread on a later turn of the loop, never inside this call.
    void post(std::function<void()> work);

    // Any thread: starts `job` on a worker thread; whatever it returns to run afterwards is posted to the
    // loop. While it runs the job counts as in flight. A worker that has finished waits for the next job
    // until `letIdleWorkersGo`, and a job that finds none waiting gets a thread of its own, so no job ever
    // queues behind another.
    void runOffLoop(std::function<std::function<void()>()> job);

    // Loop thread: runs the work posted so far (not what that work posts in turn); answers whether any ran.
    bool runPosted();

    // Loop thread, scripted play only: blocks until no job is in flight, so a run on the virtual clock sees
    // every worker's answer on the same turn whatever the machine's speed.
    void waitForJobs();

    std::size_t jobsInFlight() const;

    // Loop thread, as it goes still: the workers waiting for a job end now, while the game is still busy, so
    // that a still game keeps none and none of them wakes later to end. A later job starts a worker again.
    void letIdleWorkersGo();

    // Called (from any thread) after each post, e.g. to wake a loop that sleeps in SDL_WaitEvent; it must not
    // post or block.
    void setWakeUp(std::function<void()> wakeUp);

    ~LoopQueue();  // waits for the jobs in flight, then ends the workers

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> posted_;
    std::size_t inFlight_ = 0;
    std::function<void()> wakeUp_;
    // Jobs no worker has taken yet, the workers waiting for one, and the workers alive.
    std::deque<std::function<std::function<void()>()>> jobs_;
    std::condition_variable jobWaiting_;
    std::condition_variable workerGone_;
    std::size_t waitingWorkers_ = 0;
    std::size_t liveWorkers_ = 0;
    unsigned long idleWorkersLetGo_ = 0;  // counts the calls of letIdleWorkersGo that found workers waiting
    bool ending_ = false;
};

}  // namespace pictolock::frontend
