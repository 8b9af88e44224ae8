// Finding the house advertisement's art in the asset files, off the loop.
#include "desktop/ad_providers.h"

namespace pictolock::desktop {

void FileHouseAds::findArt(std::function<void(bool haveArt)> arrived) {
    queue_.runOffLoop([&assets = assets_, arrived = std::move(arrived)] {
        const bool haveArt = assets.bytes(artAsset).has_value();
        return std::function<void()>([arrived, haveArt] { arrived(haveArt); });
    });
}

}  // namespace pictolock::desktop
