// One-shot timers: the platform calls back once, on the game's thread, after a delay has passed.
#pragma once

#include <chrono>
#include <functional>

namespace pictolock {

class TimerService {
public:
    virtual ~TimerService() = default;
    // Calls `onFire` once, `delay` after this call, from the game's event loop (never from inside this call).
    virtual void fireOnceAfter(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
};

}  // namespace pictolock
