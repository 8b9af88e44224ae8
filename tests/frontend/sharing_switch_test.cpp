// The usage switch played on the info page of a window's game, with the real collector behind it: turning it
// on sends what follows under a new visitor id, turning it off forgets what waits and sends nothing more.
#include "frontend/sharing_switch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen_id.h"
#include "frontend/collector_analytics.h"
#include "frontend/loop_clock.h"
#include "frontend/play_session.h"
#include "headless/headless_platform.h"

namespace pictolock::frontend {
namespace {

using std::chrono::milliseconds;

Layout shippedLayout() {
    std::ifstream file(std::string(PICTOLOCK_ASSET_DIR) + "/layout.txt");
    std::stringstream text;
    text << file.rdbuf();
    return *Layout::parse(text.str()).layout;
}

// The info page's control showing `art`, as the layout places it.
std::string infoPagePathOf(const Layout& layout, std::string_view art) {
    for (const Layout::Section& section : layout.sections())
        for (const LayoutEntry& e : section.entries)
            if (e.path.starts_with("infoPage/") && e.art == art) return e.path;
    return "";
}

class Sender final : public ReportSender {
public:
    void send(std::string body, std::function<void(Outcome)> done) override {
        bodies.push_back(std::move(body));
        done(Outcome::delivered);
    }
    void keep(std::string text) override { kept = std::move(text); }
    std::vector<std::string> bodies;
    std::string kept;
};

class SharingSwitchPlay : public ::testing::Test {
protected:
    SharingSwitchPlay() {
        sharing.attach(&collector);
        session.launch();
        platform.loading.complete();
        for (int i = 0; i < 600 && session.stage().screen() != ScreenId::menu().name(); ++i)
            pass(milliseconds(16));
        pass(milliseconds(16));
    }
    void pass(milliseconds length) {
        const milliseconds end = clock.now() + length;
        while (clock.now() < end) {
            clock.advanceTo(std::min(end, clock.now() + milliseconds(16)));
            timers.fireDue();
            session.tick();
        }
    }
    void tap(const std::string& path) {
        ASSERT_FALSE(path.empty()) << "the layout places no such control";
        ASSERT_EQ(session.stage().tapRefusal(path), TapRefusal::None) << path << " cannot be tapped";
        session.stage().tap(path);
        session.noteScreen();
        pass(milliseconds(500));  // the page's pop or the shadow's fade plays out
    }
    // Everything that reached the server, one request's text after another.
    std::string delivered() const {
        std::string all;
        for (const std::string& body : sender.bodies) all += body;
        return all;
    }

    Layout layout = shippedLayout();
    VirtualLoopClock clock;
    LoopTimers timers{clock};
    headless::HeadlessPlatform platform;
    Sender sender;
    std::vector<SharingRecord> keptRecords;
    std::uint64_t nextRandom = 0x1234;
    SharingSwitch sharing{SharingSwitch::Setup{
        .inputs = {.collectorSet = true},
        .kept = {},
        .unixNow = [] { return std::int64_t{1779000000}; },
        .random = [this] { return nextRandom++; },
        .keep = [this](const SharingRecord& record) { keptRecords.push_back(record); },
    }};
    CollectorAnalytics collector{CollectorAnalytics::Setup{
        .timers = timers,
        .sender = sender,
        .unixNow = [] { return std::int64_t{1779000000}; },
        .random = [] { return 7u; },
        .visitorId = sharing.visitorId(),
        .keptText = "",
    }};
    Settings settings = [] {
        Settings s = defaultSettings();
        s.trackingId = "3";
        return s;
    }();
    PlaySession session{layout, clock,
                        PlaySession::Services{.loading = platform.loading,
                                              .sound = platform.sound,
                                              .timers = timers,
                                              .store = platform.store,
                                              .browser = platform.browser,
                                              .appExit = platform.appExit,
                                              .ads = platform.ads,
                                              .analytics = collector,
                                              .usageSharing = &sharing},
                        settings};
    const std::string offFace = infoPagePathOf(layout, "ui/switch-share-off.svg");
    const std::string onFace = infoPagePathOf(layout, "ui/switch-share-on.svg");
};

TEST_F(SharingSwitchPlay, TurnedOnItSendsWhatFollowsAndTurnedOffItSendsNothingMore) {
    EXPECT_EQ(sharing.sharingState(), UsageSharing::State::off) << "the desktop's default is off";
    tap("buttonInfo");
    tap(offFace);
    EXPECT_EQ(sharing.sharingState(), UsageSharing::State::on);
    ASSERT_EQ(keptRecords.size(), 1u);
    const std::string visitor = keptRecords.back().visitorId;
    EXPECT_TRUE(isVisitorId(visitor));
    EXPECT_EQ(keptRecords.back().playerChoice, true);

    tap("infoPage/buttonGoToMenu");
    tap("buttonStart");
    pass(CollectorTiming{}.gather + milliseconds(1000));
    ASSERT_EQ(sender.bodies.size(), 1u);
    EXPECT_NE(delivered().find("action_name=Level%201"), std::string::npos) << delivered();
    EXPECT_NE(delivered().find("_id=" + visitor), std::string::npos) << delivered();
    EXPECT_EQ(delivered().find("Main%20Menu"), std::string::npos) << "a report from before the switch went";

    tap("buttonInfo");
    tap(onFace);
    EXPECT_EQ(sharing.sharingState(), UsageSharing::State::off);
    EXPECT_EQ(keptRecords.back().playerChoice, false);
    EXPECT_EQ(keptRecords.back().visitorId, "") << "the visitor id outlived the player's no";
    tap("infoPage/buttonGoToMenu");
    tap("buttonMenu");
    tap("buttonStart");
    pass(CollectorTiming{}.gather * 3);
    EXPECT_EQ(sender.bodies.size(), 1u) << "reports went after the switch was turned off";
    EXPECT_EQ(collector.waiting(), 0u);
    EXPECT_EQ(sender.kept, "");
}

TEST_F(SharingSwitchPlay, SharingAgainGoesUnderANewVisitor) {
    tap("buttonInfo");
    tap(offFace);
    const std::string first = sharing.record().visitorId;
    tap(onFace);
    tap(offFace);
    EXPECT_TRUE(isVisitorId(sharing.record().visitorId));
    EXPECT_NE(sharing.record().visitorId, first);
}

}  // namespace
}  // namespace pictolock::frontend
