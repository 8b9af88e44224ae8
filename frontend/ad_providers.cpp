// Answering interstitial requests on the loop: at once with a failure, or with our promotion once its art is
// found.
#include "frontend/ad_providers.h"

namespace pictolock::frontend {

void LoopAdService::postFailure() {
    queue_.post([this] {
        if (failed_) failed_();
    });
}

void LoopAdService::postPresented() {
    queue_.post([this] {
        if (presented_) presented_();
    });
}

void NoAds::requestInterstitial(std::string_view, bool) {
    postFailure();
}

void HouseAds::requestInterstitial(std::string_view, bool showWhenLoaded) {
    if (busy_) return;  // the interstitial under way answers this request too
    busy_ = true;
    findArt([this, showWhenLoaded](bool haveArt) { artArrived(haveArt, showWhenLoaded); });
}

void HouseAds::artArrived(bool haveArt, bool showWhenLoaded) {
    if (!haveArt) {
        busy_ = false;
        postFailure();
        return;
    }
    timers_.fireOnceAfter(presentDelay, [this, showWhenLoaded] {
        if (!showWhenLoaded) {
            busy_ = false;
            return;
        }
        onScreen_ = true;
        secondsLeft_ = countdownSeconds;
        const int shown = ++shown_;
        for (int k = 1; k <= countdownSeconds; ++k) {
            timers_.fireOnceAfter(Millis{1000 * k}, [this, shown, k] {
                if (shown == shown_ && onScreen_) secondsLeft_ = countdownSeconds - k;
            });
        }
        postPresented();
    });
}

void HouseAds::close() {
    if (!onScreen_ || secondsLeft_ > 0) return;
    onScreen_ = false;
    busy_ = false;
}

}  // namespace pictolock::frontend
