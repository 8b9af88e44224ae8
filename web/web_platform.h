// The browser's side of every platform service: loading, sound, timers, the saved progress, links, exit,
// ads, analytics.
#pragma once

#include <emscripten/eventloop.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "frontend/ad_providers.h"
#include "frontend/collector_analytics.h"
#include "frontend/loop_clock.h"
#include "frontend/loop_queue.h"
#include "frontend/no_analytics.h"
#include "frontend/sharing_switch.h"
#include "platform/platform_services.h"

namespace pictolock::web {

using frontend::LoopClock;
using frontend::LoopQueue;
using frontend::LoopTimers;
using frontend::Millis;
using frontend::NoAds;
using frontend::NoAnalytics;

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

// The browser's storage as js/storage.js keeps it, one key per store and key: "pictolock/<store>/<key>".
//
// Progress only rises: a flush keeps a higher level saved by another tab, and a read answers the highest
// level any tab has saved. A flush is on the disk once the page's database has completed it, a moment after
// the flush returns; the page answers later whether it got there. A value the browser refuses is still read
// back for the rest of the run, and the listener hears whenever saving starts to fail.
class BrowserStore final : public KeyValueStore {
public:
    std::unique_ptr<KeyValueHandle> open(std::string_view storeName) override;

    // Heard on a later turn of the page's event loop, not inside the flush.
    void setSaveFailedListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // The page's answer to a flush: whether the value reached the browser's storage.
    void saved(bool reachedStorage);

private:
    std::function<void()> listener_;
    bool failing_ = false;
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

// Our full-edition promotion as the interstitial, from the art the page has loaded.
class PageHouseAds final : public frontend::HouseAds {
public:
    using frontend::HouseAds::HouseAds;

private:
    void findArt(std::function<void(bool haveArt)> arrived) override;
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

// Bulk requests to the studio's server, sent by the page with fetch (keepalive), or with the browser's beacon
// while the page is out of sight; the unsent reports kept in the page's IndexedDB.
class PageReportSender final : public frontend::ReportSender {
public:
    explicit PageReportSender(std::string url) : url_(std::move(url)) {}
    void send(std::string body, std::function<void(Outcome)> done) override;
    void keep(std::string text) override;
    // The page's answer to the request on its way.
    void answered(Outcome outcome);

private:
    std::string url_;
    std::function<void(Outcome)> done_;
};

struct PageReportsSetup {
    bool enabled = true;  // false (settings.json's analytics): no report goes anywhere, not even the console
    std::string trackingId;    // the site number on the analytics server
    std::string analyticsUrl;  // its tracking endpoint; empty (or not a collector's address): nothing is sent
    bool shareByDefault = false;  // the deployer's choice for a player who has not set the switch
    bool doNotTrack = false;
    bool globalPrivacyControl = false;
};

// The page's usage reports: to the console and the page's log as before, and, when the deployer names an
// analytics server and the player shares, to the studio; with the player's say for the info page's switch.
class PageUsageReports final : public AnalyticsService, public UsageSharing {
public:
    PageUsageReports(const PageReportsSetup& setup, TimerService& timers);

    void createTracker(std::string_view trackingId) override;
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

    State sharingState() const override;
    void setSharing(bool share) override;

    // The network is back, or the page goes out of sight: what waits goes now.
    void sendNow();

private:
    std::optional<PageAnalytics> console_;
    std::optional<frontend::SharingSwitch> switch_;
    std::unique_ptr<PageReportSender> sender_;
    std::unique_ptr<frontend::CollectorAnalytics> collector_;
};

}  // namespace pictolock::web
