// The collector's queue and its one timer: a report waits to be gathered with others, a batch goes as one
// request, and an answer decides what is dropped and when the next request may go.
#include "frontend/collector_analytics.h"

#include <algorithm>
#include <utility>

namespace pictolock::frontend {

CollectorAnalytics::CollectorAnalytics(Setup setup)
    : timers_(setup.timers),
      sender_(setup.sender),
      unixNow_(std::move(setup.unixNow)),
      random_(std::move(setup.random)),
      timing_(setup.timing),
      queue_(setup.bound),
      retry_(timing_.firstRetry) {
    frame_.visitorId = std::move(setup.visitorId);
    if (!sharing()) return;
    // What the last run could not deliver goes first, after the same wait as a new report.
    queue_ = ReportQueue::fromText(setup.keptText, setup.bound);
    if (!queue_.empty()) arm(timing_.gather);
}

// Timers and answers still due hold only a weak hold on `alive_`, which goes with the collector.
CollectorAnalytics::~CollectorAnalytics() = default;

void CollectorAnalytics::createTracker(std::string_view trackingId) {
    const std::optional<std::string> site = siteNumberOf(trackingId);
    trackerMade_ = site.has_value();
    frame_.siteNumber = site.value_or("");
}

void CollectorAnalytics::trackScreenView(std::string_view screenName) {
    lastScreen_ = screenName;
    if (!trackerMade_ || !sharing()) return;
    const std::int64_t madeAt = unixNow_();
    queueReport(screenViewRequest(frame_, screenName, {madeAt, random_()}), madeAt);
}

void CollectorAnalytics::trackEvent(std::string_view category, std::string_view action,
                                    std::string_view label) {
    if (!trackerMade_ || !sharing()) return;
    const std::int64_t madeAt = unixNow_();
    queueReport(eventRequest(frame_, lastScreen_, category, action, label, {madeAt, random_()}), madeAt);
}

void CollectorAnalytics::stopSharing() {
    ++generation_;
    armed_ = false;
    retry_ = timing_.firstRetry;
    frame_.visitorId.clear();
    queue_.clear();
    sender_.keep("");
}

void CollectorAnalytics::shareAs(std::string visitorId) {
    frame_.visitorId = std::move(visitorId);
}

void CollectorAnalytics::sendNow() {
    if (sharing()) sendBatch();
}

void CollectorAnalytics::queueReport(std::string request, std::int64_t madeAt) {
    queue_.add(madeAt, std::move(request));
    sender_.keep(queue_.text());
    if (!inFlight_) arm(timing_.gather);
}

void CollectorAnalytics::arm(std::chrono::milliseconds delay) {
    if (armed_) return;
    armed_ = true;
    timers_.fireOnceAfter(delay, [this, alive = std::weak_ptr<bool>(alive_), generation = generation_] {
        if (alive.expired() || generation != generation_) return;
        armed_ = false;
        sendBatch();
    });
}

void CollectorAnalytics::sendBatch() {
    if (inFlight_) return;
    const std::size_t before = queue_.size();
    queue_.dropMadeBefore(unixNow_() - timing_.oldestSeconds);
    if (queue_.size() != before) sender_.keep(queue_.text());
    if (queue_.empty()) return;
    ReportQueue::Batch batch = queue_.oldest(timing_.mostPerRequest);
    inFlight_ = true;
    sender_.send(bulkRequestBody(batch.requests),
                 [this, alive = std::weak_ptr<bool>(alive_), generation = generation_,
                  last = batch.last](ReportSender::Outcome outcome) {
                     if (alive.expired()) return;
                     inFlight_ = false;
                     // An answer to a request sent before the switch was turned has nothing left to settle.
                     if (generation == generation_) {
                         finished(last, outcome);
                     } else if (sharing() && !queue_.empty()) {
                         arm(timing_.gap);
                     }
                 });
}

void CollectorAnalytics::finished(ReportQueue::Number last, ReportSender::Outcome outcome) {
    std::chrono::milliseconds next = timing_.gap;
    switch (outcome) {
        case ReportSender::Outcome::delivered:
            queue_.removeThrough(last);
            sender_.keep(queue_.text());
            retry_ = timing_.firstRetry;
            break;
        case ReportSender::Outcome::refused:
            // Sent again they would be refused again: they go, and the server is given time to be put right.
            queue_.removeThrough(last);
            sender_.keep(queue_.text());
            [[fallthrough]];
        case ReportSender::Outcome::failed:
            next = retry_;
            retry_ = std::min(retry_ * 2, timing_.longestWait);
            break;
    }
    if (!queue_.empty()) arm(next);
}

}  // namespace pictolock::frontend
