// The ad providers: answers only through the loop, our promotion shown after loading, one at a time, closed
// only after its countdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "desktop/ad_providers.h"

namespace pictolock::desktop {
namespace {

using frontend::LoopTimers;
using frontend::VirtualLoopClock;

// The game's side of the two events, counted.
struct Answers {
    int failed = 0;
    int presented = 0;

    void listenTo(AdService& ads) {
        ads.onFailedReceiveAd([this] { ++failed; });
        ads.onScreenPresented([this] { ++presented; });
    }
};

// A loop turned by hand on the virtual clock: worker answers, then posted work, then due timers.
class AdProvidersTest : public testing::Test {
protected:
    void turn() {
        queue_.waitForJobs();
        queue_.runPosted();
        timers_.fireDue();
    }
    void advanceBy(Millis delay) { clock_.advanceTo(clock_.now() + delay); }
    // The loop's turns from a request to its answer: the art comes back, the delay passes, the event goes
    // out.
    void throughTheAdsDelay() {
        turn();
        advanceBy(FileHouseAds::presentDelay);
        turn();
        turn();
    }

    LoopQueue queue_;
    VirtualLoopClock clock_;
    LoopTimers timers_{clock_};
    AssetStore assets_{PICTOLOCK_SOURCE_ASSET_DIR};
    Answers answers_;
};

TEST_F(AdProvidersTest, NoAdsFailsEveryRequestOnALaterTurn) {
    NoAds ads(queue_);
    answers_.listenTo(ads);
    ads.startAds("unit");
    ads.requestInterstitial("unit", true);
    ads.requestInterstitial("unit", false);
    EXPECT_EQ(answers_.failed, 0) << "never from inside the request";
    turn();
    EXPECT_EQ(answers_.failed, 2);
    EXPECT_EQ(answers_.presented, 0);
}

TEST_F(AdProvidersTest, HouseAdsPresentsOnlyAfterLoadingAndTheDelay) {
    FileHouseAds ads(queue_, timers_, assets_);
    answers_.listenTo(ads);
    ads.startAds("unit");
    ads.requestInterstitial("unit", true);
    EXPECT_FALSE(ads.onScreen());

    turn();  // the art is back, the delay starts
    advanceBy(FileHouseAds::presentDelay - Millis{1});
    turn();
    EXPECT_FALSE(ads.onScreen());
    EXPECT_EQ(answers_.presented, 0);

    advanceBy(Millis{1});
    turn();
    EXPECT_TRUE(ads.onScreen());
    EXPECT_EQ(answers_.presented, 0) << "the event is posted, not called from the timer";
    turn();
    EXPECT_EQ(answers_.presented, 1);

    advanceBy(Millis{5000});
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_EQ(answers_.presented, 1) << "presented once";
    EXPECT_EQ(answers_.failed, 0);

    ads.close();
    EXPECT_FALSE(ads.onScreen());
    turn();
    EXPECT_EQ(answers_.failed + answers_.presented, 1) << "closing is not reported";
}

TEST_F(AdProvidersTest, HouseAdsIgnoresARequestWhileOneIsUnderWay) {
    FileHouseAds ads(queue_, timers_, assets_);
    answers_.listenTo(ads);
    const auto closeWhenAllowed = [&] {
        advanceBy(Millis{1000 * FileHouseAds::countdownSeconds});
        turn();
        ads.close();
        EXPECT_FALSE(ads.onScreen());
    };
    // Asked twice before the first has loaded: one ad, one presentation, no failure.
    ads.requestInterstitial("unit", true);
    ads.requestInterstitial("unit", true);
    throughTheAdsDelay();
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_TRUE(ads.onScreen());
    EXPECT_EQ(answers_.presented, 1);
    EXPECT_EQ(answers_.failed, 0) << "a request while one is loading is not a failure";

    // Asked while the ad is on screen: nothing at all, and the ad stays.
    ads.requestInterstitial("unit", true);
    throughTheAdsDelay();
    EXPECT_EQ(answers_.failed, 0) << "a request while one is on screen is not a failure";
    EXPECT_EQ(answers_.presented, 1);
    EXPECT_TRUE(ads.onScreen());

    closeWhenAllowed();
    ads.requestInterstitial("unit", true);
    throughTheAdsDelay();
    EXPECT_TRUE(ads.onScreen());
    EXPECT_EQ(answers_.presented, 2) << "after closing, the next request shows again";
    EXPECT_EQ(answers_.failed, 0);
}

TEST_F(AdProvidersTest, HouseAdsCloseButtonComesAfterATwoSecondCountdownFromBeingShown) {
    FileHouseAds ads(queue_, timers_, assets_);
    answers_.listenTo(ads);
    ads.requestInterstitial("unit", true);
    throughTheAdsDelay();
    ASSERT_TRUE(ads.onScreen());
    ASSERT_EQ(answers_.presented, 1);
    const std::pair<Millis, int> countdown[] = {{Millis{0}, 2},   {Millis{999}, 2}, {Millis{1}, 1},
                                                {Millis{998}, 1}, {Millis{1}, 1},   {Millis{1}, 0}};
    // The presentation went out on the turn after the ad was shown; the countdown started with the ad.
    for (const auto& [step, secondsLeft] : countdown) {
        advanceBy(step);
        turn();
        EXPECT_EQ(ads.secondsBeforeClose(), secondsLeft) << clock_.now().count() << " ms";
        if (secondsLeft > 0) {
            ads.close();
            EXPECT_TRUE(ads.onScreen()) << "no closing during the countdown";
        }
    }
    ads.close();
    EXPECT_FALSE(ads.onScreen());
    EXPECT_EQ(answers_.failed + answers_.presented, 1) << "closing is not reported";
}

TEST_F(AdProvidersTest, HouseAdsLoadedButNotToBeShownStaysOffScreenAndLeavesRoom) {
    FileHouseAds ads(queue_, timers_, assets_);
    answers_.listenTo(ads);
    ads.requestInterstitial("unit", false);
    throughTheAdsDelay();
    EXPECT_FALSE(ads.onScreen());
    EXPECT_EQ(answers_.failed + answers_.presented, 0);

    ads.requestInterstitial("unit", true);
    throughTheAdsDelay();
    EXPECT_TRUE(ads.onScreen());
    EXPECT_EQ(answers_.presented, 1);
}

TEST_F(AdProvidersTest, HouseAdsWithoutItsArtFails) {
    const std::filesystem::path empty =
        std::filesystem::path(testing::TempDir()) / ("pictolock-no-ad-art-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    AssetStore noArt(empty);
    FileHouseAds ads(queue_, timers_, noArt);
    answers_.listenTo(ads);
    ads.requestInterstitial("unit", true);
    turn();
    turn();
    advanceBy(FileHouseAds::presentDelay);
    turn();
    EXPECT_EQ(answers_.failed, 1);
    EXPECT_EQ(answers_.presented, 0);
    EXPECT_FALSE(ads.onScreen());
    std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace pictolock::desktop
