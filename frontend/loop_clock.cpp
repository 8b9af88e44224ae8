// The loop's clocks and timers.
#include "frontend/loop_clock.h"

#include <algorithm>

namespace pictolock::frontend {

Millis SteadyLoopClock::now() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start_);
}

void LoopTimers::fireOnceAfter(Millis delay, std::function<void()> onFire) {
    timers_.push_back({clock_.now() + std::max(delay, Millis{0}), nextOrder_++, std::move(onFire)});
}

std::optional<Millis> LoopTimers::nextDeadline() const {
    std::optional<Millis> soonest;
    for (const Timer& t : timers_) soonest = soonest ? std::min(*soonest, t.deadline) : t.deadline;
    return soonest;
}

bool LoopTimers::fireDue() {
    const Millis now = clock_.now();
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->deadline <= now) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
    });
    for (Timer& t : due) t.onFire();
    return !due.empty();
}

}  // namespace pictolock::frontend
