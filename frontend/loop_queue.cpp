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
    std::lock_guard lock(mutex_);
    ++inFlight_;
    jobs_.push_back(std::move(job));
    // A worker's thread, its stack and its memory cost more to start than a small picture takes to draw, and
    // a launch hands out a few dozen such jobs: they go to the workers that have finished theirs.
    if (waitingWorkers_ >= jobs_.size()) {
        jobWaiting_.notify_one();
        return;
    }
    try {
        std::thread([this] { work(); }).detach();
        ++liveWorkers_;
    } catch (const std::system_error&) {
        // No thread could be started. A busy worker takes the job when it is done; with none, the job is
        // dropped rather than left in flight for ever.
        if (liveWorkers_ == 0) {
            jobs_.pop_back();
            --inFlight_;
            if (wakeUp_) wakeUp_();
            idle_.notify_all();
        }
    }
}

void LoopQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waitingWorkers_;
        const unsigned long letGo = idleWorkersLetGo_;
        jobWaiting_.wait(lock, [&] { return ending_ || !jobs_.empty() || idleWorkersLetGo_ != letGo; });
        --waitingWorkers_;
        if (jobs_.empty()) {  // let go, or the queue is going
            --liveWorkers_;
            workerGone_.notify_all();
            return;  // the lock goes last: the queue may be gone the moment it is free
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        std::function<void()> then;
        try {
            then = job();
        } catch (...) {
            // A job that fails brings nothing back; the loop must still see it end.
        }
        job = nullptr;  // what the job holds goes now, off the loop
        lock.lock();
        // Everything happens under the lock, so once the count drops the queue may go at once.
        if (then) posted_.push_back(std::move(then));
        --inFlight_;
        if (wakeUp_) wakeUp_();
        idle_.notify_all();
    }
}

void LoopQueue::letIdleWorkersGo() {
    std::lock_guard lock(mutex_);
    if (waitingWorkers_ == 0) return;
    ++idleWorkersLetGo_;
    jobWaiting_.notify_all();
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
    std::unique_lock lock(mutex_);
    ending_ = true;
    jobWaiting_.notify_all();
    workerGone_.wait(lock, [this] { return liveWorkers_ == 0; });
}

}  // namespace pictolock::frontend
