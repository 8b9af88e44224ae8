// The platform services over the page: most hand one call to js/page.js; timers and ads keep to the loop.
#include "web/web_platform.h"

#include <algorithm>
#include <map>

#include "frontend/web_address.h"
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

class LocalStorageHandle final : public KeyValueHandle {
public:
    explicit LocalStorageHandle(std::string_view storeName)
        : prefix_("pictolock/" + std::string(storeName) + "/") {}

    std::optional<double> readNumber(std::string_view key) override {
        if (const auto unsaved = unsaved_.find(key); unsaved != unsaved_.end()) return unsaved->second;
        if (!isPlainName(key)) return std::nullopt;
        return page::storeRead(prefix_ + std::string(key));
    }
    void writeNumber(std::string_view key, double value) override {
        if (isPlainName(key)) unsaved_.insert_or_assign(std::string(key), value);
    }
    // A write the browser refuses stays unsaved and is tried again on the next flush.
    void flush() override {
        for (auto it = unsaved_.begin(); it != unsaved_.end();) {
            if (page::storeWrite(prefix_ + it->first, it->second))
                it = unsaved_.erase(it);
            else
                ++it;
        }
    }

private:
    std::string prefix_;
    std::map<std::string, double, std::less<>> unsaved_;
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

std::unique_ptr<KeyValueHandle> LocalStorageStore::open(std::string_view storeName) {
    if (!isPlainName(storeName)) return std::make_unique<EmptyHandle>();
    return std::make_unique<LocalStorageHandle>(storeName);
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

}  // namespace pictolock::web
