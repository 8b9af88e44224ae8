// The loop's clock and its one-shot timers: real monotonic time in play, virtual time in scripted play.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/timer.h"

namespace pictolock::frontend {

using Millis = std::chrono::milliseconds;

class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual Millis now() const = 0;
};

// std::chrono::steady_clock, counted from the clock's creation.
class SteadyLoopClock final : public LoopClock {
public:
    Millis now() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Moves only when the scripted run says so.
class VirtualLoopClock final : public LoopClock {
public:
    Millis now() const override { return now_; }
    void advanceTo(Millis t) { now_ = t; }

private:
    Millis now_{0};
};

// One-shot timers on the loop's clock; they fire only from `fireDue`, which the loop calls every turn.
class LoopTimers final : public TimerService {
public:
    explicit LoopTimers(const LoopClock& clock) : clock_(clock) {}

    void fireOnceAfter(Millis delay, std::function<void()> onFire) override;

    // Runs, in deadline order, every timer that is due now (timers set while firing wait for the next turn).
    bool fireDue();
    bool pending() const { return !timers_.empty(); }
    // When the soonest timer is due; nothing when none is set.
    std::optional<Millis> nextDeadline() const;

private:
    struct Timer {
        Millis deadline;
        std::uint64_t order;
        std::function<void()> onFire;
    };
    const LoopClock& clock_;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace pictolock::frontend
