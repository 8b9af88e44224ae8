// Ending the application, the platform's way.
#pragma once

namespace pictolock {

class AppExit {
public:
    virtual ~AppExit() = default;
    virtual void exitApplication() = 0;
};

}  // namespace pictolock
