// The interstitial-advertising service that pays for hints.
#pragma once

#include <functional>
#include <string_view>

namespace pictolock {

class AdService {
public:
    virtual ~AdService() = default;
    // Once, before any request.
    virtual void startAds(std::string_view adUnitId) = 0;
    // Loads an interstitial and, with `showWhenLoaded`, shows it as soon as it has loaded. The answer comes
    // later as one of the two events, on the game's thread, never from inside this call.
    virtual void requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) = 0;
    // Where the two events go: no interstitial could be received, or its screen has been presented.
    virtual void onFailedReceiveAd(std::function<void()> handler) = 0;
    virtual void onScreenPresented(std::function<void()> handler) = 0;
};

}  // namespace pictolock
