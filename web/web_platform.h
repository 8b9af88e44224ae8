// The browser's side of every platform service: loading, sound, timers, localStorage, links, exit, ads,
// analytics.
#pragma once

#include <emscripten/eventloop.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "frontend/loop_clock.h"
#include "frontend/loop_queue.h"
#include "platform/platform_services.h"

namespace pictolock::web {

using frontend::LoopClock;
using frontend::LoopQueue;
using frontend::LoopTimers;
using frontend::Millis;

// Reports of the page's fetches, handed on to the game's listener.
class PageLoading final : public LoadingProgress {
public:
    void setListener(LoadingListener* listener) override { listener_ = listener; }
    void progress(std::uint64_t loaded, std::uint64_t total) const {
        if (listener_) listener_->loadProgress(loaded, total);
    }
    void complete() const {
        if (listener_) listener_->loadComplete();
    }

private:
    LoadingListener* listener_ = nullptr;
};

// Cues decoded once by the page and started in Web Audio, overlapping.
class WebAudioSound final : public SoundSystem {
public:
    std::unique_ptr<Sound> makeSound(std::string_view assetName) override;
};

// The loop's one-shot timers, each woken by a browser timeout at its deadline. `onFired` runs after timers
// fired, for the loop to tick and draw what they changed.
class PageTimers final : public TimerService {
public:
    PageTimers(const LoopClock& clock, std::function<void()> onFired)
        : clock_(clock), timers_(clock), onFired_(std::move(onFired)) {}
    PageTimers(const PageTimers&) = delete;
    PageTimers& operator=(const PageTimers&) = delete;
    ~PageTimers() override { stop(); }

    void fireOnceAfter(Millis delay, std::function<void()> onFire) override;
    // No timer fires from now on, and no timeout is left waiting.
    void stop();

private:
    struct Wake {
        PageTimers* timers;
        Millis deadline;
        long id = 0;
    };
    static void wake(void* wake);
    void arm(Millis deadline);

    const LoopClock& clock_;
    LoopTimers timers_;
    std::function<void()> onFired_;
    std::map<Wake*, std::unique_ptr<Wake>> wakes_;
    bool stopped_ = false;
};

// localStorage, one key per store and key: "pictolock/<store>/<key>".
class LocalStorageStore final : public KeyValueStore {
public:
    std::unique_ptr<KeyValueHandle> open(std::string_view storeName) override;
};

// A new tab, for http and https addresses only.
class NewTabBrowser final : public Browser {
public:
    static bool isWebAddress(std::string_view url);
    void openUrl(std::string_view url) override;
    // Called for a button whose address was never set, so the player can be told there is nothing to open.
    void onNothingToOpen(std::function<void()> hook) { nothingToOpen_ = std::move(hook); }

private:
    std::function<void()> nothingToOpen_;
};

class PageExit final : public AppExit {
public:
    explicit PageExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    void exitApplication() override { onExit_(); }

private:
    std::function<void()> onExit_;
};

// What both providers share: the game's two handlers, reached only through work posted to the loop, so the
// tap that asked for an interstitial has been handled by the time its answer comes.
class LoopAdService : public AdService {
public:
    explicit LoopAdService(LoopQueue& queue) : queue_(queue) {}
    void onFailedReceiveAd(std::function<void()> handler) override { failed_ = std::move(handler); }
    void onScreenPresented(std::function<void()> handler) override { presented_ = std::move(handler); }

protected:
    void postFailure();
    void postPresented();
    LoopQueue& queue_;

private:
    std::function<void()> failed_;
    std::function<void()> presented_;
};

// A phone without a connection: every request fails.
class NoAds final : public LoopAdService {
public:
    using LoopAdService::LoopAdService;
    void startAds(std::string_view) override {}
    void requestInterstitial(std::string_view, bool) override { postFailure(); }
};

// Our full-edition promotion as the interstitial, from the art the page has loaded: a short moment after the
// request it goes on screen, counts down to its close button and stays until the player closes it. One at a
// time: the one under way answers a request made meanwhile too.
class HouseAds final : public LoopAdService {
public:
    static constexpr Millis presentDelay{300};
    static constexpr std::string_view artAsset = "ui/house-ad.svg";
    static constexpr int countdownSeconds = 2;  // the hint's 2000 ms from the ad being shown

    HouseAds(LoopQueue& queue, TimerService& timers) : LoopAdService(queue), timers_(timers) {}
    void startAds(std::string_view) override {}
    void requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) override;

    bool onScreen() const { return onScreen_; }
    // Whole seconds until the close button shows; 0 once the ad can be closed.
    int secondsBeforeClose() const { return secondsLeft_; }
    // The player tapped its close button; before the countdown ends nothing happens. The game is not told.
    void close();

private:
    TimerService& timers_;
    bool busy_ = false;
    bool onScreen_ = false;
    int secondsLeft_ = 0;
    int shown_ = 0;  // ads shown so far, so a countdown belongs to its own ad
};

// Reports to the console and the page's own bounded log; nothing leaves the device.
class PageAnalytics final : public AnalyticsService {
public:
    void createTracker(std::string_view trackingId) override { trackingId_ = trackingId; }
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

private:
    std::string trackingId_;
};

// Analytics switched off in the settings.
class NoAnalytics final : public AnalyticsService {
public:
    void createTracker(std::string_view) override {}
    void trackScreenView(std::string_view) override {}
    void trackEvent(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace pictolock::web
