// The loading screen's work: every asset file read into the store on a worker, with progress for the bar.
#pragma once

#include <cstdint>

#include "desktop/asset_store.h"
#include "frontend/loop_queue.h"
#include "platform/loading_progress.h"

namespace pictolock::desktop {

using frontend::LoopQueue;

// Reports go through the queue, so they reach the listener of the moment on the loop's thread. The store
// and the queue outlive the worker (the queue waits for its jobs when it goes); the loader lives while the
// loop runs.
class AssetLoader final : public LoadingProgress {
public:
    static constexpr std::uint64_t chunkBytes = 64 * 1024;

    AssetLoader(AssetStore& assets, LoopQueue& queue) : assets_(assets), queue_(queue) {}

    void setListener(LoadingListener* listener) override { listener_ = listener; }

    // Lists the asset folder and starts reading it, the first time it is called (later calls change
    // nothing): on the loop's thread, or before the loop runs, while the window is being made. A progress
    // report follows every file (and every chunk of a large one), then one completion report. A file that
    // cannot be read is left out, yet counted as read, so the bar still reaches its end.
    void start();

private:
    void reportProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) const;
    void reportComplete() const;

    AssetStore& assets_;
    LoopQueue& queue_;
    LoadingListener* listener_ = nullptr;
    bool started_ = false;
};

}  // namespace pictolock::desktop
