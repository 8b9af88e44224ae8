// The platform services over the page: most hand one call to js/page.js (the store to js/storage.js); timers
// and ads keep to the loop.
#include "web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <random>
#include <utility>

#include "frontend/tracking_request.h"
#include "frontend/web_address.h"
#include "levels/level_catalogue.h"
#include "web/page.h"

namespace pictolock::web {

namespace {

class WebAudioCue final : public Sound {
public:
    explicit WebAudioCue(std::string_view name) : name_(name) {}
    void play() override { page::playSound(name_); }

private:
    std::string name_;
};

// Names that could reach into another store's keys get a store that holds nothing.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && name.find('/') == std::string_view::npos;
}

// The levels the game has are the numbers that only rise; the page knows nothing of the game's rules.
class BrowserStoreHandle final : public KeyValueHandle {
public:
    BrowserStoreHandle(BrowserStore& store, std::string_view storeName)
        : store_(store), prefix_("pictolock/" + std::string(storeName) + "/") {}

    std::optional<double> readNumber(std::string_view key) override {
        if (const auto unflushed = unflushed_.find(key); unflushed != unflushed_.end())
            return unflushed->second;
        if (!isPlainName(key)) return std::nullopt;
        return page::storeRead(prefix_ + std::string(key), levelCount);
    }
    void writeNumber(std::string_view key, double value) override {
        if (isPlainName(key)) unflushed_.insert_or_assign(std::string(key), value);
    }
    // The page holds every value from here on, saved or refused.
    void flush() override {
        for (const auto& [key, value] : unflushed_)
            page::storeWrite(&store_, prefix_ + key, value, levelCount);
        unflushed_.clear();
    }

private:
    BrowserStore& store_;
    std::string prefix_;
    std::map<std::string, double, std::less<>> unflushed_;
};

class EmptyHandle final : public KeyValueHandle {
public:
    std::optional<double> readNumber(std::string_view) override { return std::nullopt; }
    void writeNumber(std::string_view, double) override {}
    void flush() override {}
};

}  // namespace

std::unique_ptr<Sound> WebAudioSound::makeSound(std::string_view assetName) {
    return std::make_unique<WebAudioCue>(assetName);
}

void PageTimers::fireOnceAfter(Millis delay, std::function<void()> onFire) {
    if (stopped_) return;
    delay = std::max(delay, Millis{0});
    timers_.fireOnceAfter(delay, std::move(onFire));
    arm(clock_.now() + delay);
}

void PageTimers::arm(Millis deadline) {
    auto wake = std::make_unique<Wake>(Wake{this, deadline});
    Wake* key = wake.get();
    const double wait = static_cast<double>(std::max(Millis{0}, deadline - clock_.now()).count());
    wake->id = emscripten_set_timeout(&PageTimers::wake, wait, key);
    wakes_.emplace(key, std::move(wake));
}

void PageTimers::wake(void* data) {
    auto* w = static_cast<Wake*>(data);
    PageTimers& self = *w->timers;
    const Millis deadline = w->deadline;
    self.wakes_.erase(w);
    if (self.stopped_) return;
    // The browser's timeout and the loop's clock round differently: a wake-up a little early waits on.
    if (self.clock_.now() < deadline) return self.arm(deadline);
    if (self.timers_.fireDue() && self.onFired_) self.onFired_();
}

void PageTimers::stop() {
    stopped_ = true;
    for (const auto& [key, wake] : wakes_) emscripten_clear_timeout(wake->id);
    wakes_.clear();
}

std::unique_ptr<KeyValueHandle> BrowserStore::open(std::string_view storeName) {
    if (!isPlainName(storeName)) return std::make_unique<EmptyHandle>();
    return std::make_unique<BrowserStoreHandle>(*this, storeName);
}

void BrowserStore::saved(bool reachedStorage) {
    const bool startsFailing = !reachedStorage && !failing_;
    failing_ = !reachedStorage;
    if (startsFailing && listener_) listener_();
}

bool NewTabBrowser::isWebAddress(std::string_view url) {
    return frontend::hasWebScheme(url) && !frontend::hasSpaceOrControl(url) &&
           !frontend::hasInvisibleCharacter(url);
}

void NewTabBrowser::openUrl(std::string_view url) {
    if (url.empty() && nothingToOpen_) nothingToOpen_();
    if (isWebAddress(url)) page::openUrl(url);
}

void PageHouseAds::findArt(std::function<void(bool haveArt)> arrived) {
    arrived(page::artReady(artAsset));
}

void PageAnalytics::trackScreenView(std::string_view screenName) {
    page::report("screenView " + std::string(screenName));
}

void PageAnalytics::trackEvent(std::string_view category, std::string_view action, std::string_view label) {
    page::report("event " + std::string(category) + " " + std::string(action) + " " + std::string(label));
}

namespace {

std::int64_t unixNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The browser's own randomness (crypto.getRandomValues), as emscripten's random_device reads it.
std::uint64_t random64() {
    std::random_device device;
    return static_cast<std::uint64_t>(device()) << 32 | device();
}

// Where reports may go: https, or http to this machine, with nothing hidden in it (the page checked as much).
bool isCollectorAddress(std::string_view url) {
    return frontend::hasCollectorScheme(url) && !frontend::hasSpaceOrControl(url) &&
           !frontend::hasInvisibleCharacter(url) && url.size() <= 2048;
}

}  // namespace

void PageReportSender::send(std::string body, std::function<void(Outcome)> done) {
    done_ = std::move(done);
    page::sendReports(this, url_, body);
}

void PageReportSender::keep(std::string text) {
    page::keepReports(text);
}

void PageReportSender::answered(Outcome outcome) {
    if (auto done = std::exchange(done_, nullptr)) done(outcome);
}

PageUsageReports::PageUsageReports(const PageReportsSetup& setup, TimerService& timers) {
    if (!setup.enabled) return;
    console_.emplace();
    const bool collectorSet =
        isCollectorAddress(setup.analyticsUrl) && frontend::siteNumberOf(setup.trackingId).has_value();
    switch_.emplace(frontend::SharingSwitch::Setup{
        .inputs = {.collectorSet = collectorSet,
                   .byDefault = setup.shareByDefault,
                   .doNotTrack = setup.doNotTrack,
                   .globalPrivacyControl = setup.globalPrivacyControl},
        .kept = frontend::parseSharingRecord(page::keptSharingRecord()),
        .unixNow = unixNow,
        .random = random64,
        .keep =
            [](const frontend::SharingRecord& record) {
                page::keepSharingRecord(frontend::sharingRecordText(record));
            },
    });
    // No server to send to, or a browser that asks not to be tracked: nothing of the collector's runs.
    if (!switch_->decision().switchable) return;
    sender_ = std::make_unique<PageReportSender>(setup.analyticsUrl);
    collector_ = std::make_unique<frontend::CollectorAnalytics>(frontend::CollectorAnalytics::Setup{
        .timers = timers,
        .sender = *sender_,
        .unixNow = unixNow,
        .random = [generator = std::mt19937(static_cast<std::mt19937::result_type>(
                       random64()))]() mutable { return static_cast<std::uint32_t>(generator()); },
        .visitorId = switch_->visitorId(),
        .keptText = page::keptReports(),
    });
    switch_->attach(collector_.get());
    page::watchReports(this);
}

void PageUsageReports::createTracker(std::string_view trackingId) {
    if (console_) console_->createTracker(trackingId);
    if (collector_) collector_->createTracker(trackingId);
}

void PageUsageReports::trackScreenView(std::string_view screenName) {
    if (console_) console_->trackScreenView(screenName);
    if (collector_) collector_->trackScreenView(screenName);
}

void PageUsageReports::trackEvent(std::string_view category, std::string_view action,
                                  std::string_view label) {
    if (console_) console_->trackEvent(category, action, label);
    if (collector_) collector_->trackEvent(category, action, label);
}

UsageSharing::State PageUsageReports::sharingState() const {
    return switch_ ? switch_->sharingState() : State::noServer;
}

void PageUsageReports::setSharing(bool share) {
    if (switch_) switch_->setSharing(share);
}

void PageUsageReports::sendNow() {
    if (collector_) collector_->sendNow();
}

}  // namespace pictolock::web

// js/reports.js's answer to a request of `sender`'s: 0 delivered, 1 refused, 2 failed.
extern "C" EMSCRIPTEN_KEEPALIVE void pictolock_reportsAnswered(pictolock::web::PageReportSender* sender,
                                                               int outcome) {
    using Outcome = pictolock::frontend::ReportSender::Outcome;
    sender->answered(outcome == 0 ? Outcome::delivered : outcome == 1 ? Outcome::refused : Outcome::failed);
}

// js/reports.js: the network is back, or the page goes out of sight.
extern "C" EMSCRIPTEN_KEEPALIVE void pictolock_reportsNow(pictolock::web::PageUsageReports* reports) {
    reports->sendNow();
}

// js/storage.js's answer to a flush of `store`, which lives as long as the page.
extern "C" EMSCRIPTEN_KEEPALIVE void pictolock_storeSaved(pictolock::web::BrowserStore* store,
                                                          int reachedStorage) {
    store->saved(reachedStorage != 0);
}
