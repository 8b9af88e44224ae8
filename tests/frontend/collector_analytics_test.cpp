// The studio's usage reports on the loop's virtual clock: what waits, what goes in one request and when, what
// an answer drops or keeps, what the next run finds, and the player's switch.
#include "frontend/collector_analytics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/loop_clock.h"

namespace pictolock::frontend {
namespace {

using std::chrono::milliseconds;
using Outcome = ReportSender::Outcome;

// Records each request with the loop time it was handed over at, and answers only when the test says.
class RecordingSender final : public ReportSender {
public:
    explicit RecordingSender(const LoopClock& clock) : clock_(clock) {}

    struct Sent {
        milliseconds at;
        std::string body;
    };

    void send(std::string body, std::function<void(Outcome)> done) override {
        ASSERT_FALSE(done_) << "a second request while one is in flight";
        sent.push_back({clock_.now(), std::move(body)});
        done_ = std::move(done);
    }
    void keep(std::string text) override { kept = std::move(text); }

    void answer(Outcome outcome) {
        ASSERT_TRUE(done_) << "no request to answer";
        auto done = std::move(done_);
        done_ = nullptr;
        done(outcome);
    }
    bool inFlight() const { return static_cast<bool>(done_); }

    std::vector<Sent> sent;
    std::string kept;

private:
    const LoopClock& clock_;
    std::function<void(Outcome)> done_;
};

// The screen names a bulk body carries, in order (each request's action_name, "event" for an event).
std::vector<std::string> reportsIn(const std::string& body) {
    std::vector<std::string> names;
    for (std::size_t at = body.find("\"?"); at != std::string::npos; at = body.find("\"?", at + 1)) {
        const std::string request = body.substr(at + 1, body.find('"', at + 1) - at - 1);
        const std::size_t name = request.find("&action_name=");
        if (name == std::string::npos) {
            names.push_back(request.find("&e_c=") != std::string::npos ? "event" : "?");
            continue;
        }
        std::string value = request.substr(name + 13, request.find('&', name + 13) - name - 13);
        for (std::size_t space; (space = value.find("%20")) != std::string::npos;)
            value.replace(space, 3, " ");
        names.push_back(value);
    }
    return names;
}

using Names = std::vector<std::string>;

class CollectorAnalyticsTest : public ::testing::Test {
protected:
    CollectorAnalyticsTest() { start(); }

    void start(std::string keptText = "") {
        collector.reset();
        collector.emplace(CollectorAnalytics::Setup{.timers = timers,
                                                    .sender = sender,
                                                    .unixNow = [this] { return wallClock; },
                                                    .random = [] { return 77u; },
                                                    .visitorId = "0123456789abcdef",
                                                    .keptText = std::move(keptText),
                                                    .timing = timing});
        collector->createTracker("3");
    }
    // Lets loop time pass, firing timers as the loop would.
    void pass(milliseconds length) {
        const milliseconds end = clock.now() + length;
        while (clock.now() < end) {
            clock.advanceTo(std::min(end, clock.now() + milliseconds(100)));
            timers.fireDue();
        }
    }
    void view(const char* name) { collector->trackScreenView(name); }

    CollectorTiming timing;
    VirtualLoopClock clock;
    LoopTimers timers{clock};
    RecordingSender sender{clock};
    std::int64_t wallClock = 1779000000;
    std::optional<CollectorAnalytics> collector;
};

TEST_F(CollectorAnalyticsTest, ReportsWaitToBeGatheredAndGoInOrderAsOneRequest) {
    view("Main Menu");
    pass(milliseconds(3000));
    view("Level 1");
    collector->trackEvent("uiEvents", "click", "Button GetFullVersion");
    pass(timing.gather - milliseconds(3100));
    EXPECT_TRUE(sender.sent.empty()) << "sent before the first report had waited its time";
    pass(milliseconds(200));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(reportsIn(sender.sent[0].body), (Names{"Main Menu", "Level 1", "event"}));
    EXPECT_EQ(sender.sent[0].body.find("token_auth"), std::string::npos);
}

TEST_F(CollectorAnalyticsTest, OnePlayerNeverSendsTwoRequestsCloserThanTheGap) {
    timing.gather = milliseconds(1000);  // a gap longer than the gathering, to see it hold on its own
    timing.gap = milliseconds(8000);
    start();
    view("Main Menu");
    pass(milliseconds(1100));
    ASSERT_EQ(sender.sent.size(), 1u);
    view("Level 1");  // made while the first request is on its way
    pass(milliseconds(500));
    sender.answer(Outcome::delivered);
    pass(milliseconds(7900));
    EXPECT_EQ(sender.sent.size(), 1u);
    pass(milliseconds(200));
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(reportsIn(sender.sent[1].body), (Names{"Level 1"}));
    EXPECT_GE(sender.sent[1].at - sender.sent[0].at, timing.gap);
}

TEST_F(CollectorAnalyticsTest, AFailedRequestKeepsItsReportsAndComesBackLaterEachTime) {
    view("Main Menu");
    pass(timing.gather);
    std::vector<milliseconds> waits;
    for (int attempt = 0; attempt < 7; ++attempt) {
        ASSERT_EQ(sender.sent.size(), static_cast<std::size_t>(attempt + 1));
        const milliseconds answeredAt = clock.now();
        sender.answer(Outcome::failed);
        for (int guard = 0; guard < 20000 && !sender.inFlight(); ++guard) pass(milliseconds(100));
        waits.push_back(sender.sent.back().at - answeredAt);
    }
    EXPECT_EQ(waits.front(), timing.firstRetry);
    for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_GE(waits[i], waits[i - 1]);
    EXPECT_EQ(waits.back(), timing.longestWait);
    for (const auto& sent : sender.sent) EXPECT_EQ(reportsIn(sent.body), (Names{"Main Menu"}));

    sender.answer(Outcome::delivered);
    EXPECT_EQ(collector->waiting(), 0u);
    EXPECT_EQ(sender.kept, "") << "delivered reports are no longer kept";
    view("Level 1");
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 9u);
    sender.answer(Outcome::failed);
    pass(timing.firstRetry);
    EXPECT_EQ(sender.sent.size(), 10u) << "a delivery starts the waits afresh";
}

TEST_F(CollectorAnalyticsTest, ARefusedBatchIsDroppedAndTheRestWait) {
    timing.mostPerRequest = 2;
    start();
    for (const char* name : {"Main Menu", "Level 1", "Level 2"}) view(name);
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(reportsIn(sender.sent[0].body), (Names{"Main Menu", "Level 1"}));
    sender.answer(Outcome::refused);
    EXPECT_EQ(collector->waiting(), 1u);
    pass(timing.firstRetry);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(reportsIn(sender.sent[1].body), (Names{"Level 2"}));
}

TEST_F(CollectorAnalyticsTest, TheNextRunSendsWhatThisOneKeptFirstAndInOrder) {
    view("Main Menu");
    view("Level 1");
    pass(timing.gather);
    sender.answer(Outcome::failed);  // offline: the game is closed before the next try
    const std::string kept = sender.kept;
    ASSERT_FALSE(kept.empty());

    start(kept);
    view("Main Menu");
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(reportsIn(sender.sent[1].body), (Names{"Main Menu", "Level 1", "Main Menu"}));
}

TEST_F(CollectorAnalyticsTest, AReportADayOldIsDroppedRatherThanSentToBeRefused) {
    view("Main Menu");
    wallClock += timing.oldestSeconds - 60;
    view("Level 1");
    wallClock += 61;  // the first report is past its time as the batch is made
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(reportsIn(sender.sent[0].body), (Names{"Level 1"}));
}

TEST_F(CollectorAnalyticsTest, AKeptQueuePastItsBoundKeepsTheNewestReports) {
    for (int level = 1; level <= static_cast<int>(ReportQueue::defaultBound) + 5; ++level)
        view(("Level " + std::to_string(level)).c_str());
    EXPECT_EQ(collector->waiting(), ReportQueue::defaultBound);
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(reportsIn(sender.sent[0].body).front(), "Level 6");
    EXPECT_EQ(reportsIn(sender.sent[0].body).size(), timing.mostPerRequest);
}

TEST_F(CollectorAnalyticsTest, NothingIsQueuedForATrackingIdThatNamesNoSite) {
    collector->createTracker("PL-pictolock-1");
    view("Main Menu");
    pass(timing.gather);
    EXPECT_EQ(collector->waiting(), 0u);
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(CollectorAnalyticsTest, SwitchingOffForgetsWhatWaitsAndAnAnswerToTheOldRequestRemovesNothingNew) {
    view("Main Menu");
    pass(timing.gather);
    ASSERT_TRUE(sender.inFlight());
    view("Level 1");
    collector->stopSharing();
    EXPECT_EQ(collector->waiting(), 0u);
    EXPECT_EQ(sender.kept, "");
    view("Level 2");
    EXPECT_EQ(collector->waiting(), 0u) << "reports made while off are never queued";

    collector->shareAs("fedcba9876543210");
    view("Level 3");
    sender.answer(Outcome::delivered);  // the request sent before the switch
    EXPECT_EQ(collector->waiting(), 1u);
    pass(timing.gather);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(reportsIn(sender.sent[1].body), (Names{"Level 3"}));
    EXPECT_NE(sender.sent[1].body.find("_id=fedcba9876543210"), std::string::npos);
}

TEST_F(CollectorAnalyticsTest, AnAnswerAfterTheCollectorIsGoneIsIgnored) {
    view("Main Menu");
    pass(timing.gather);
    ASSERT_TRUE(sender.inFlight());
    collector.reset();
    sender.answer(Outcome::delivered);  // must not reach the collector that went
    pass(timing.gather);
    EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(CollectorAnalyticsTest, SentNowWhatWaitsGoesAtOnceButNeverBesideARequestOnItsWay) {
    view("Main Menu");
    collector->sendNow();  // the page goes out of sight long before the gathering is over
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(reportsIn(sender.sent[0].body), (Names{"Main Menu"}));
    view("Level 1");
    collector->sendNow();
    EXPECT_EQ(sender.sent.size(), 1u) << "a second request beside the one on its way";
    sender.answer(Outcome::failed);
    collector->sendNow();  // the network is back: no waiting out the retry
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(reportsIn(sender.sent[1].body), (Names{"Main Menu", "Level 1"}));
}

}  // namespace
}  // namespace pictolock::frontend
