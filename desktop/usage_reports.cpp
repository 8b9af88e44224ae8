// Putting the desktop's usage reports together from the settings and the player's kept say, and taking them
// apart on the way out without holding the quit up for long.
#include "desktop/usage_reports.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "desktop/analytics_log.h"
#include "desktop/collector_sender.h"
#include "desktop/plain_file.h"
#include "desktop/sharing_file.h"
#include "desktop/unsent_reports_file.h"
#include "frontend/collector_analytics.h"
#include "frontend/tracking_request.h"

namespace pictolock::desktop {
namespace {

std::int64_t unixNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint64_t random64() {
    std::random_device device;
    return static_cast<std::uint64_t>(device()) << 32 | device();
}

}  // namespace

bool doNotTrackFromEnvironment() {
    const char* value = std::getenv("DO_NOT_TRACK");
    return value && *value && std::string_view(value) != "0";
}

DesktopUsageReports::DesktopUsageReports(const UsageReportsSetup& setup, frontend::LoopQueue& loop,
                                         TimerService& timers)
    : setup_(setup) {
    if (!setup.enabled) return;
    log_ = std::make_unique<AnalyticsLog>(setup.dataDir / "analytics.jsonl");

    const bool siteNamed = frontend::siteNumberOf(setup.trackingId).has_value();
    if (!setup.analyticsUrl.empty() && !siteNamed)
        std::fprintf(stderr,
                     "pictolock: trackingId '%s' is not the site number the analytics server gave (a whole "
                     "number); usage reports are not sent\n",
                     printable(setup.trackingId).c_str());

    const std::filesystem::path dataDir = setup.dataDir;
    switch_.emplace(frontend::SharingSwitch::Setup{
        .inputs = {.collectorSet = !setup.analyticsUrl.empty() && siteNamed,
                   .byDefault = false,
                   .doNotTrack = setup.doNotTrack},
        .kept = readSharingRecord(dataDir),
        .playerSays = setup.playerSays,
        .unixNow = unixNow,
        .random = random64,
        .keep =
            [dataDir](const frontend::SharingRecord& record) {
                if (const std::string problem = keepSharingRecord(dataDir, record); !problem.empty())
                    std::fprintf(stderr,
                                 "pictolock: %s; the choice to share usage reports holds for this run only\n",
                                 problem.c_str());
            },
    });
    const frontend::ConsentDecision decision = switch_->decision();
    // No server to send to, or a player who asked not to be tracked: nothing of the collector's runs.
    if (!decision.switchable) return;

    unsent_ = std::make_unique<UnsentReportsFile>(setup.dataDir / "analytics-unsent.txt");
    sender_ = std::make_unique<CollectorSender>(setup.analyticsUrl, loop, *unsent_);
    collector_ = std::make_unique<frontend::CollectorAnalytics>(frontend::CollectorAnalytics::Setup{
        .timers = timers,
        .sender = *sender_,
        .unixNow = unixNow,
        .random = [generator = std::mt19937(static_cast<std::mt19937::result_type>(
                       random64()))]() mutable { return static_cast<std::uint32_t>(generator()); },
        .visitorId = switch_->visitorId(),
        .keptText = unsent_->kept(),
    });
    switch_->attach(collector_.get());
    // A player who has just said no leaves nothing of theirs waiting to be sent.
    if (setup.playerSays == false) unsent_->keep("");
}

DesktopUsageReports::~DesktopUsageReports() {
    if (sender_) sender_->settle(setup_.quitGrace);
}

void DesktopUsageReports::createTracker(std::string_view trackingId) {
    if (log_) log_->createTracker(trackingId);
    if (collector_) collector_->createTracker(trackingId);
}

void DesktopUsageReports::trackScreenView(std::string_view screenName) {
    if (log_) log_->trackScreenView(screenName);
    if (collector_) collector_->trackScreenView(screenName);
}

void DesktopUsageReports::trackEvent(std::string_view category, std::string_view action,
                                     std::string_view label) {
    if (log_) log_->trackEvent(category, action, label);
    if (collector_) collector_->trackEvent(category, action, label);
}

frontend::ConsentDecision DesktopUsageReports::consent() const {
    return switch_ ? switch_->decision() : frontend::decideConsent({});
}

void DesktopUsageReports::setPlayerChoice(bool share) {
    if (switch_) switch_->setSharing(share);
}

UsageSharing::State DesktopUsageReports::sharingState() const {
    return frontend::switchStateOf(consent());
}

void DesktopUsageReports::setSharing(bool share) {
    setPlayerChoice(share);
}

}  // namespace pictolock::desktop
