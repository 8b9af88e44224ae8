// Usage reports for the studio's analytics server: each report queued at once as a tracking request, the
// queue kept for the next run, and batches handed to the front end's sender off the game's way.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/report_queue.h"
#include "frontend/tracking_request.h"
#include "platform/analytics_service.h"
#include "platform/timer.h"

namespace pictolock::frontend {

// What each front end does for the reports: sends a bulk request to the server, and keeps the unsent ones
// where the next run finds them (a file on the desktop, the browser's storage on the page).
class ReportSender {
public:
    enum class Outcome {
        delivered,  // the server took the request (an HTTP 2xx)
        refused,    // the server answered that it never will (any other HTTP answer, a redirect too)
        failed,     // no answer (offline, a timeout, no such host) or one that asks to come back later
    };

    virtual ~ReportSender() = default;
    // Sends one bulk request's JSON body to the server; `done` runs later on the loop's thread with how it
    // went, never inside this call. One request at a time.
    virtual void send(std::string body, std::function<void(Outcome)> done) = 0;
    // The queue's text, to be kept in place of what was kept before.
    virtual void keep(std::string text) = 0;
};

// When reports go. Times are on the loop's clock, so scripted play decides them on its virtual one.
struct CollectorTiming {
    // A report waits this long for others to join it, so one request carries what a player does in a couple
    // of minutes.
    std::chrono::milliseconds gather{std::chrono::minutes(2)};
    // The least time between the end of one request and the start of the next: one player never sends more
    // often than this.
    std::chrono::milliseconds gap{std::chrono::seconds(10)};
    // After a request fails the next waits this long, twice as long after each further failure, up to
    // `longestWait`.
    std::chrono::milliseconds firstRetry{std::chrono::seconds(30)};
    std::chrono::milliseconds longestWait{std::chrono::minutes(15)};
    std::size_t mostPerRequest = 50;
    // The server takes a report's own time (cdt) without its secret token only within a day of it; older
    // reports are dropped rather than sent to be refused. An hour is left for clocks that disagree.
    std::int64_t oldestSeconds = 23 * 60 * 60;
};

class CollectorAnalytics final : public AnalyticsService {
public:
    struct Setup {
        TimerService& timers;
        ReportSender& sender;
        std::function<std::int64_t()> unixNow;  // the wall clock, in seconds: when each report was made
        std::function<std::uint32_t()> random;  // each request's cache-buster
        std::string visitorId;                  // who the reports are from this month; empty: not sharing
        std::string keptText;                   // the queue the last run kept
        CollectorTiming timing = {};
        std::size_t bound = ReportQueue::defaultBound;
    };

    explicit CollectorAnalytics(Setup setup);
    ~CollectorAnalytics() override;
    CollectorAnalytics(const CollectorAnalytics&) = delete;
    CollectorAnalytics& operator=(const CollectorAnalytics&) = delete;

    // A tracking id that names no site of the server's (see siteNumberOf) queues nothing.
    void createTracker(std::string_view trackingId) override;
    void trackScreenView(std::string_view screenName) override;
    void trackEvent(std::string_view category, std::string_view action, std::string_view label) override;

    // The player's switch, turned: off forgets every report waiting (and what was kept); on starts queueing
    // again under the visitor id given.
    void stopSharing();
    void shareAs(std::string visitorId);
    bool sharing() const { return !frame_.visitorId.empty(); }

    // The front end may soon lose the chance to send (the page goes out of sight) or has it back (the network
    // returned): the oldest batch goes now, without waiting to be gathered or for the gap, unless a request
    // is already on its way.
    void sendNow();

    std::size_t waiting() const { return queue_.size(); }
    bool sending() const { return inFlight_; }

private:
    void queueReport(std::string request, std::int64_t madeAt);
    void arm(std::chrono::milliseconds delay);
    void sendBatch();
    void finished(ReportQueue::Number last, ReportSender::Outcome outcome);

    TimerService& timers_;
    ReportSender& sender_;
    std::function<std::int64_t()> unixNow_;
    std::function<std::uint32_t()> random_;
    CollectorTiming timing_;
    ReportQueue queue_;
    ReportFrame frame_;
    bool trackerMade_ = false;
    std::string lastScreen_;
    bool armed_ = false;
    bool inFlight_ = false;
    std::chrono::milliseconds retry_;
    // Every timer and answer carries the generation it was set in; turning the switch starts a new one, so
    // what was set before comes to nothing.
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ =
        std::make_shared<bool>(true);  // watched by what the timers and sender hold
};

}  // namespace pictolock::frontend
