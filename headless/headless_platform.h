// A platform without window, sound card or network: a virtual clock, an in-memory store and recorders.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform_services.h"

namespace pictolock::headless {

using Micros = std::chrono::microseconds;

// Virtual time: nothing happens until the driver lets time pass.
class VirtualClock final : public TimerService {
public:
    Micros now() const { return now_; }
    void fireOnceAfter(std::chrono::milliseconds delay, std::function<void()> onFire) override;
    // Moves the clock to `until`, firing every timer that falls due on the way, in order.
    void advanceTo(Micros until);
    std::size_t pendingTimers() const { return timers_.size(); }

private:
    struct Pending {
        Micros due;
        unsigned long order;
        std::function<void()> onFire;
    };
    Micros now_{0};
    unsigned long nextOrder_ = 0;
    std::vector<Pending> timers_;
};

// Everything the game did to the outside world, one line each, in order: "sound WinSound",
// "store write savedLevel 6", "analytics screenview Main Menu", "browser https://...",
// "feedback accepted 5".
class Journal {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> linesStartingWith(std::string_view prefix) const;
    // A place in the journal, and every line written after it.
    std::size_t mark() const { return lines_.size(); }
    std::vector<std::string> since(std::size_t mark) const;

private:
    std::vector<std::string> lines_;
};

class RecordingSound final : public SoundSystem {
public:
    explicit RecordingSound(Journal& journal, const VirtualClock& clock) : journal_(journal), clock_(clock) {}
    std::unique_ptr<Sound> makeSound(std::string_view assetName) override;

    struct Play {
        std::string asset;
        Micros at;
    };
    const std::vector<Play>& plays() const { return plays_; }
    std::vector<std::string> playedAssets() const;
    int soundsMade() const { return soundsMade_; }

private:
    friend class RecordedSound;
    Journal& journal_;
    const VirtualClock& clock_;
    std::vector<Play> plays_;
    int soundsMade_ = 0;
};

// A key-value store kept in memory. What is written becomes durable only on flush, as on a device; reads,
// writes and opening can be made to fail.
class MemoryStore final : public KeyValueStore {
public:
    using Value = std::variant<double, std::string>;

    explicit MemoryStore(Journal& journal) : journal_(journal) {}
    std::unique_ptr<KeyValueHandle> open(std::string_view storeName) override;

    // What has reached storage.
    std::optional<Value> durable(const std::string& storeName, const std::string& key) const;
    void putDurable(const std::string& storeName, const std::string& key, Value value);
    std::optional<double> durableNumber(const std::string& storeName, const std::string& key) const;

    bool failOpen = false;
    bool failReads = false;
    bool failWrites = false;

private:
    friend class MemoryHandle;
    Journal& journal_;
    std::map<std::string, std::map<std::string, Value>> durable_;
};

class RecordingBrowser final : public Browser {
public:
    explicit RecordingBrowser(Journal& journal) : journal_(journal) {}
    void openUrl(std::string_view url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Journal& journal_;
    std::vector<std::string> opened_;
};

class RecordingExit final : public AppExit {
public:
    explicit RecordingExit(Journal& journal) : journal_(journal) {}
    void exitApplication() override;
    int exits() const { return exits_; }

private:
    Journal& journal_;
    int exits_ = 0;
};

// Loading reports that the driver delivers by hand.
class ScriptedLoading final : public LoadingProgress {
public:
    void setListener(LoadingListener* listener) override { listener_ = listener; }
    bool listening() const { return listener_ != nullptr; }
    void report(std::uint64_t loaded, std::uint64_t total);
    void complete();

private:
    LoadingListener* listener_ = nullptr;
};

// An advertising service whose answers the driver gives: each request waits until it is presented or fails.
class AdDouble final : public AdService {
public:
    explicit AdDouble(Journal& journal) : journal_(journal) {}
    void startAds(std::string_view adUnitId) override;
    void requestInterstitial(std::string_view adUnitId, bool showWhenLoaded) override;
    void onFailedReceiveAd(std::function<void()> handler) override { onFailed_ = std::move(handler); }
    void onScreenPresented(std::function<void()> handler) override { onPresented_ = std::move(handler); }

    struct Request {
        std::string adUnitId;
        bool showWhenLoaded;
    };
    const std::vector<std::string>& starts() const { return starts_; }
    const std::vector<Request>& requests() const { return requests_; }
    int pendingRequests() const { return pending_; }
    // Answers the oldest pending request. Without a pending request the event is still delivered, as a
    // misbehaving service might; the driver refuses that.
    void present();
    void fail();

private:
    Journal& journal_;
    std::vector<std::string> starts_;
    std::vector<Request> requests_;
    int pending_ = 0;
    std::function<void()> onFailed_, onPresented_;
};

class RecordingAnalytics final : public AnalyticsService {
public:
    explicit RecordingAnalytics(Journal& journal) : journal_(journal) {}
    void createTracker(std::string_view trackingId) override;
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

    const std::vector<std::string>& trackers() const { return trackers_; }
    // "screenview Main Menu", "event uiEvents/click/Button GetFullVersion", in order.
    const std::vector<std::string>& reports() const { return reports_; }
    std::vector<std::string> screenViews() const;

private:
    Journal& journal_;
    std::vector<std::string> trackers_;
    std::vector<std::string> reports_;
};

// What the front end was told to draw around a code's answer: "accepted 5", "refused 12", in order.
class RecordingFeedback final : public Feedback {
public:
    explicit RecordingFeedback(Journal& journal) : journal_(journal) {}
    void codeAccepted(int levelNumber) override;
    void codeRefused(int levelNumber) override;
    const std::vector<std::string>& events() const { return events_; }

private:
    Journal& journal_;
    std::vector<std::string> events_;
};

// The player's say on usage reports as a front end keeps it: the state the switch shows (no server, as the
// game ships, until a test says otherwise) and each turn of it in the journal, "sharing on" or "sharing off".
// A turn the state does not allow (no server, a privacy signal) is recorded and changes nothing.
class RecordingUsageSharing final : public UsageSharing {
public:
    explicit RecordingUsageSharing(Journal& journal) : journal_(journal) {}
    State sharingState() const override { return state_; }
    void setSharing(bool share) override;
    void setState(State state) { state_ = state; }
    const std::vector<bool>& turns() const { return turns_; }

private:
    Journal& journal_;
    State state_ = State::noServer;
    std::vector<bool> turns_;
};

// The whole headless platform, ready to hand to a game.
struct HeadlessPlatform {
    Journal journal;
    VirtualClock clock;
    Stage stage;
    ScriptedLoading loading;
    RecordingSound sound{journal, clock};
    MemoryStore store{journal};
    RecordingBrowser browser{journal};
    RecordingExit appExit{journal};
    AdDouble ads{journal};
    RecordingAnalytics analytics{journal};
    RecordingFeedback feedback{journal};
    RecordingUsageSharing usageSharing{journal};

    PlatformServices services() {
        return {stage,   loading, sound,     clock,    store,       browser,
                appExit, ads,     analytics, feedback, usageSharing};
    }
};

}  // namespace pictolock::headless
