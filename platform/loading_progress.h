// Loading progress of the game's own content: progress reports and one completion report.
#pragma once

#include <cstdint>

namespace pictolock {

class LoadingListener {
public:
    virtual ~LoadingListener() = default;
    virtual void loadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) = 0;
    virtual void loadComplete() = 0;
};

class LoadingProgress {
public:
    virtual ~LoadingProgress() = default;
    // Reports go to the listener from now on, on the game's thread; nullptr detaches it.
    virtual void setListener(LoadingListener* listener) = 0;
};

}  // namespace pictolock
