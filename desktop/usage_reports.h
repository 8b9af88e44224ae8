// The desktop's usage reports: the JSON-lines log on the player's disk and, when the deployer names an
// analytics server and the player has switched sharing on, the same reports sent to the studio.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/sharing_switch.h"
#include "frontend/usage_consent.h"
#include "platform/analytics_service.h"
#include "platform/timer.h"
#include "platform/usage_sharing.h"

namespace pictolock::frontend {
class LoopQueue;
class CollectorAnalytics;
}  // namespace pictolock::frontend

namespace pictolock::desktop {

class AnalyticsLog;
class CollectorSender;
class UnsentReportsFile;

struct UsageReportsSetup {
    std::filesystem::path dataDir;
    bool enabled = true;               // false (`analytics = false`, --no-analytics): no report goes anywhere
    std::string trackingId;            // the site number on the analytics server
    std::string analyticsUrl;          // its tracking endpoint; empty: nothing leaves the machine
    std::optional<bool> playerSays{};  // --share-usage: the player sets the switch (and it is kept)
    bool doNotTrack = false;           // DO_NOT_TRACK in the environment
    // How long a request on its way may hold up quitting.
    std::chrono::milliseconds quitGrace{500};
};

// DO_NOT_TRACK set to anything but empty or 0, as command-line programs read it.
bool doNotTrackFromEnvironment();

class DesktopUsageReports final : public AnalyticsService, public UsageSharing {
public:
    DesktopUsageReports(const UsageReportsSetup& setup, frontend::LoopQueue& loop, TimerService& timers);
    ~DesktopUsageReports() override;
    DesktopUsageReports(const DesktopUsageReports&) = delete;
    DesktopUsageReports& operator=(const DesktopUsageReports&) = delete;

    void createTracker(std::string_view trackingId) override;
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

    // What the info page's switch shows, and the switch turned: kept with the progress at once, and the
    // reports from here on sent or not (off also forgets what waits to be sent).
    frontend::ConsentDecision consent() const;
    void setPlayerChoice(bool share);

    // The same for the game's info page.
    State sharingState() const override;
    void setSharing(bool share) override;

private:
    UsageReportsSetup setup_;
    std::optional<frontend::SharingSwitch> switch_;
    std::unique_ptr<AnalyticsLog> log_;
    std::unique_ptr<UnsentReportsFile> unsent_;
    std::unique_ptr<CollectorSender> sender_;
    std::unique_ptr<frontend::CollectorAnalytics> collector_;
};

}  // namespace pictolock::desktop
