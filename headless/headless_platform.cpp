// The headless platform's services: timers on virtual time, the in-memory store and the recorders.
#include "headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace pictolock::headless {

namespace {

std::string formatNumber(double value) {
    std::ostringstream out;
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        out << static_cast<long long>(value);
    } else {
        out << value;
    }
    return out.str();
}

}  // namespace

void VirtualClock::fireOnceAfter(std::chrono::milliseconds delay, std::function<void()> onFire) {
    timers_.push_back({now_ + std::chrono::duration_cast<Micros>(delay), nextOrder_++, std::move(onFire)});
}

void VirtualClock::advanceTo(Micros until) {
    while (true) {
        auto due = std::min_element(timers_.begin(), timers_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (due == timers_.end() || due->due > until) break;
        now_ = std::max(now_, due->due);
        auto fire = std::move(due->onFire);
        timers_.erase(due);
        fire();
    }
    now_ = std::max(now_, until);
}

std::vector<std::string> Journal::linesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        if (line.starts_with(prefix)) out.push_back(line);
    }
    return out;
}

std::vector<std::string> Journal::since(std::size_t mark) const {
    if (mark >= lines_.size()) return {};
    return {lines_.begin() + static_cast<std::ptrdiff_t>(mark), lines_.end()};
}

class RecordedSound final : public Sound {
public:
    RecordedSound(RecordingSound& owner, std::string asset) : owner_(owner), asset_(std::move(asset)) {}
    void play() override {
        owner_.plays_.push_back({asset_, owner_.clock_.now()});
        owner_.journal_.add("sound " + asset_);
    }

private:
    RecordingSound& owner_;
    std::string asset_;
};

std::unique_ptr<Sound> RecordingSound::makeSound(std::string_view assetName) {
    ++soundsMade_;
    return std::make_unique<RecordedSound>(*this, std::string(assetName));
}

std::vector<std::string> RecordingSound::playedAssets() const {
    std::vector<std::string> out;
    for (const auto& p : plays_) out.push_back(p.asset);
    return out;
}

class MemoryHandle final : public KeyValueHandle {
public:
    MemoryHandle(MemoryStore& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

    std::optional<double> readNumber(std::string_view key) override {
        if (owner_.failReads) return std::nullopt;
        const auto value = owner_.durable(name_, std::string(key));
        if (!value || !std::holds_alternative<double>(*value)) return std::nullopt;
        return std::get<double>(*value);
    }
    void writeNumber(std::string_view key, double value) override {
        owner_.journal_.add("store write " + std::string(key) + " " + formatNumber(value));
        if (!owner_.failWrites) unflushed_[std::string(key)] = value;
    }
    void flush() override {
        owner_.journal_.add("store flush");
        if (owner_.failWrites) return;
        for (auto& [key, value] : unflushed_) owner_.durable_[name_][key] = value;
        unflushed_.clear();
    }

private:
    MemoryStore& owner_;
    std::string name_;
    std::map<std::string, double> unflushed_;
};

std::unique_ptr<KeyValueHandle> MemoryStore::open(std::string_view storeName) {
    journal_.add("store open " + std::string(storeName));
    if (failOpen) return nullptr;
    durable_[std::string(storeName)];
    return std::make_unique<MemoryHandle>(*this, std::string(storeName));
}

std::optional<MemoryStore::Value> MemoryStore::durable(const std::string& storeName,
                                                       const std::string& key) const {
    const auto store = durable_.find(storeName);
    if (store == durable_.end()) return std::nullopt;
    const auto value = store->second.find(key);
    if (value == store->second.end()) return std::nullopt;
    return value->second;
}

void MemoryStore::putDurable(const std::string& storeName, const std::string& key, Value value) {
    durable_[storeName][key] = std::move(value);
}

std::optional<double> MemoryStore::durableNumber(const std::string& storeName, const std::string& key) const {
    const auto value = durable(storeName, key);
    if (!value || !std::holds_alternative<double>(*value)) return std::nullopt;
    return std::get<double>(*value);
}

void RecordingBrowser::openUrl(std::string_view url) {
    opened_.emplace_back(url);
    journal_.add("browser " + std::string(url));
}

void RecordingExit::exitApplication() {
    ++exits_;
    journal_.add("exit");
}

void ScriptedLoading::report(std::uint64_t loaded, std::uint64_t total) {
    if (listener_) listener_->loadProgress(loaded, total);
}

void ScriptedLoading::complete() {
    if (listener_) listener_->loadComplete();
}

void AdDouble::startAds(std::string_view adUnitId) {
    starts_.emplace_back(adUnitId);
    journal_.add("ads start " + std::string(adUnitId));
}

void AdDouble::requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) {
    requests_.push_back({std::string(adUnitId), showWhenLoaded});
    ++pending_;
    journal_.add("ads request " + std::string(adUnitId));
}

void AdDouble::present() {
    if (pending_ > 0) --pending_;
    journal_.add("ads presented");
    if (onPresented_) onPresented_();
}

void AdDouble::fail() {
    if (pending_ > 0) --pending_;
    journal_.add("ads failed");
    if (onFailed_) onFailed_();
}

void RecordingAnalytics::createTracker(std::string_view trackingId) {
    trackers_.emplace_back(trackingId);
    journal_.add("analytics tracker " + std::string(trackingId));
}

void RecordingAnalytics::trackScreenView(std::string_view screenName) {
    reports_.push_back("screenview " + std::string(screenName));
    journal_.add("analytics " + reports_.back());
}

void RecordingAnalytics::trackEvent(std::string_view category, std::string_view action,
                                    std::string_view label) {
    reports_.push_back("event " + std::string(category) + "/" + std::string(action) + "/" +
                       std::string(label));
    journal_.add("analytics " + reports_.back());
}

std::vector<std::string> RecordingAnalytics::screenViews() const {
    std::vector<std::string> out;
    for (const auto& r : reports_) {
        if (r.starts_with("screenview ")) out.push_back(r.substr(11));
    }
    return out;
}

void RecordingFeedback::codeAccepted(int levelNumber) {
    events_.push_back("accepted " + std::to_string(levelNumber));
    journal_.add("feedback " + events_.back());
}

void RecordingFeedback::codeRefused(int levelNumber) {
    events_.push_back("refused " + std::to_string(levelNumber));
    journal_.add("feedback " + events_.back());
}

void RecordingUsageSharing::setSharing(bool share) {
    journal_.add(share ? "sharing on" : "sharing off");
    turns_.push_back(share);
    if (state_ == State::on || state_ == State::off) state_ = share ? State::on : State::off;
}

}  // namespace pictolock::headless
