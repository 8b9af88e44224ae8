// Posting work to the loop and running jobs off it.
#include "frontend/loop_queue.h"

#include <system_error>
#include <thread>

namespace pictolock::frontend {

void LoopQueue::post(std::function<void()> work) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
        wake = wakeUp_;
    }
    if (wake) wake();
}

void LoopQueue::runOffLoop(std::function<std::function<void()>()> job) {
    {
        std::lock_guard lock(mutex_);
        ++inFlight_;
    }
    const auto finish = [this](std::function<void()> then) {
        // Everything happens under the lock, so once the count drops the queue may go at once.
        std::lock_guard lock(mutex_);
        if (then) posted_.push_back(std::move(then));
        --inFlight_;
        if (wakeUp_) wakeUp_();
        idle_.notify_all();
    };
    try {
        std::thread([job = std::move(job), finish] {
            std::function<void()> then;
            try {
                then = job();
            } catch (...) {
                // A job that fails brings nothing back; the loop must still see it end.
            }
            finish(std::move(then));
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: the job is dropped rather than left in flight for ever.
        finish(nullptr);
    }
}

bool LoopQueue::runPosted() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(posted_);
    }
    for (auto& work : batch) work();
    return !batch.empty();
}

void LoopQueue::waitForJobs() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return inFlight_ == 0; });
}

std::size_t LoopQueue::jobsInFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void LoopQueue::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

LoopQueue::~LoopQueue() {
    {
        std::lock_guard lock(mutex_);
        wakeUp_ = nullptr;
    }
    waitForJobs();
}

}  // namespace pictolock::frontend
