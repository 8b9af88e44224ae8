// The interstitial providers every front end has: none at all, and our own full-edition promotion.
#pragma once

#include <functional>
#include <string_view>

#include "frontend/loop_clock.h"
#include "frontend/loop_queue.h"
#include "platform/ad_service.h"

namespace pictolock::frontend {

// What both providers share: the game's two handlers, reached only through work posted to the loop, so the
// tap that asked for an interstitial has been handled by the time its answer comes.
class LoopAdService : public AdService {
public:
    explicit LoopAdService(LoopQueue& queue) : queue_(queue) {}

    void onFailedReceiveAd(std::function<void()> handler) override { failed_ = std::move(handler); }
    void onScreenPresented(std::function<void()> handler) override { presented_ = std::move(handler); }

protected:
    // Each event goes to the handler set when it runs on the loop.
    void postFailure();
    void postPresented();

    LoopQueue& queue_;

private:
    std::function<void()> failed_;
    std::function<void()> presented_;
};

// A device without a connection: every request fails.
class NoAds final : public LoopAdService {
public:
    using LoopAdService::LoopAdService;

    void startAds(std::string_view) override {}
    void requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) override;
};

// Our full-edition promotion as the interstitial: once its art is found, a short moment later the ad goes on
// screen until the player closes it. Its close button comes after a countdown as long as the hint's wait, so
// the hint is there when the ad goes. One interstitial at a time: a request while one is loading or on
// screen is ignored, with no answer, as the one under way answers for it. Each front end finds the art its
// own way; the queue and the timers outlive the provider's pending work.
class HouseAds : public LoopAdService {
public:
    static constexpr Millis presentDelay{300};
    static constexpr std::string_view artAsset = "ui/house-ad.svg";
    static constexpr int countdownSeconds = 2;  // the hint's 2000 ms from the ad being shown

    HouseAds(LoopQueue& queue, TimerService& timers) : LoopAdService(queue), timers_(timers) {}

    void startAds(std::string_view) override {}
    void requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) override;

    bool onScreen() const { return onScreen_; }
    // Whole seconds until the close button shows, counting down from the moment the ad is shown; 0 once
    // the ad can be closed.
    int secondsBeforeClose() const { return secondsLeft_; }
    // The player tapped the ad's close button (or pressed Escape); before the countdown ends nothing
    // happens. The game is not told.
    void close();

protected:
    // Looks for `artAsset` and calls `arrived` on the loop, at once or on a later turn, with whether it is
    // there.
    virtual void findArt(std::function<void(bool haveArt)> arrived) = 0;

private:
    void artArrived(bool haveArt, bool showWhenLoaded);

    TimerService& timers_;
    bool busy_ = false;  // an interstitial is loading or on screen
    bool onScreen_ = false;
    int secondsLeft_ = 0;
    int shown_ = 0;  // ads shown so far, so a countdown belongs to its own ad
};

}  // namespace pictolock::frontend
