// The desktop's house advertisement: our full-edition promotion, its art read from the asset files.
#pragma once

#include <functional>

#include "desktop/asset_store.h"
#include "frontend/ad_providers.h"

namespace pictolock::desktop {

using frontend::LoopQueue;
using frontend::LoopTimers;
using frontend::Millis;
using frontend::NoAds;

// The promotion's art is read off the loop, and its answer comes back through the queue.
class FileHouseAds final : public frontend::HouseAds {
public:
    FileHouseAds(LoopQueue& queue, LoopTimers& timers, AssetStore& assets)
        : frontend::HouseAds(queue, timers), assets_(assets) {}

private:
    void findArt(std::function<void(bool haveArt)> arrived) override;

    AssetStore& assets_;
};

}  // namespace pictolock::desktop
