// A one-shot timer with a fixed delay: starting it while it counts changes nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/timer.h"

namespace pictolock {

class OneShotTimer {
public:
    OneShotTimer(TimerService& timers, std::chrono::milliseconds delay, std::function<void()> onFire)
        : timers_(timers), delay_(delay), onFire_(std::move(onFire)), alive_(std::make_shared<bool>(true)) {}
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;
    ~OneShotTimer() { *alive_ = false; }

    // Idle: fires once, `delay` from now. Counting: the pending firing stays where it is.
    void start() {
        if (counting_) return;
        counting_ = true;
        timers_.fireOnceAfter(delay_, [this, alive = alive_] {
            if (!*alive) return;
            counting_ = false;
            onFire_();
        });
    }
    bool counting() const { return counting_; }

private:
    TimerService& timers_;
    std::chrono::milliseconds delay_;
    std::function<void()> onFire_;
    std::shared_ptr<bool> alive_;
    bool counting_ = false;
};

}  // namespace pictolock
