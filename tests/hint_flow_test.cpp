// The hint button and field through every state: ready, waiting, presented, revealed, offline and off.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

using namespace std::chrono_literals;

// What the player sees of the hint controls.
struct HintControls {
    bool buttonShown;
    bool fieldShown;
    std::string fieldText;
    bool operator==(const HintControls&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const HintControls& c) {
        return out << "{button " << (c.buttonShown ? "shown" : "hidden") << ", field "
                   << (c.fieldShown ? "shown" : "hidden") << " \"" << c.fieldText << "\"}";
    }
};

HintControls seen(const PlayDriver& driver) {
    return {driver.shown("buttonHint"), driver.shown("textHint"), driver.text("textHint")};
}

HintControls ready(std::string fieldText) {
    return {true, false, std::move(fieldText)};
}
HintControls off(std::string fieldText) {
    return {false, false, std::move(fieldText)};
}
HintControls fieldReads(std::string fieldText) {
    return {false, true, std::move(fieldText)};
}
const HintControls waiting = fieldReads("please wait...");
const HintControls offline = fieldReads("connect to the Internet");

std::string hintOf(int level) {
    return std::string(hintText(level));
}

// The whole paid road: ask, watch the advertisement until the hint is written, close it.
void payForAHint(PlayDriver& driver) {
    driver.tap("buttonHint");
    driver.presentAd();
    driver.wait(2000ms);
    driver.closeAd();
}

TEST(HintFlow, ControlsStayHiddenFromLoadingThroughTheFirstMenuVisit) {
    PlayDriver driver;
    driver.launch();
    EXPECT_EQ(seen(driver), off(""));
    driver.reportLoading(500, 1000);
    driver.finishLoading();
    driver.frames(30);
    EXPECT_EQ(driver.screen(), "Name");
    EXPECT_EQ(seen(driver), off(""));
    driver.playIntro();
    driver.frames(120);
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(seen(driver), off(""));
    EXPECT_FALSE(driver.state().levelChanged);
    EXPECT_FALSE(driver.canTap("buttonHint"));
}

TEST(HintFlow, RefreshActsOnlyOnTheTickAfterAScreenEntry) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonStart");
    EXPECT_EQ(seen(driver), off("")) << "the entry itself leaves the controls to the next tick";
    EXPECT_TRUE(driver.state().levelChanged);
    driver.frames(1);
    EXPECT_EQ(seen(driver), ready(""));
    EXPECT_FALSE(driver.state().levelChanged);
    EXPECT_TRUE(driver.canTap("buttonHint"));

    driver.tap("buttonMenu");
    EXPECT_EQ(seen(driver), ready(""));
    driver.frames(1);
    EXPECT_EQ(seen(driver), off(""));
    EXPECT_FALSE(driver.state().levelChanged);
}

TEST(HintFlow, AdvertisementRevealsTheLevelHintTwoSecondsAfterItsPresentation) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    EXPECT_EQ(seen(driver), waiting);
    driver.frames(90);
    EXPECT_EQ(seen(driver), waiting) << "nothing moves before the service answers";

    driver.presentAd();
    EXPECT_EQ(seen(driver), waiting);
    EXPECT_TRUE(driver.state().adReceived);
    EXPECT_TRUE(driver.game().hintTimerCounting());
    driver.wait(1999ms);
    EXPECT_EQ(seen(driver), waiting);
    driver.wait(1ms);
    EXPECT_EQ(seen(driver), fieldReads(hintOf(1)));
    EXPECT_FALSE(driver.game().hintTimerCounting());

    driver.closeAd();
    driver.frames(300);
    EXPECT_EQ(seen(driver), fieldReads(hintOf(1))) << "the revealed hint stays while the level stays";

    // Leaving and entering the level again: the button is back and the hint must be asked for anew.
    driver.tap("buttonMenu");
    driver.frames(1);
    EXPECT_EQ(seen(driver), off(hintOf(1)));
    driver.tap("buttonStart");
    driver.frames(1);
    EXPECT_EQ(seen(driver), ready(hintOf(1)));
}

TEST(HintFlow, FailedAdvertisementSaysConnectThenBringsTheButtonBack) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.failAd();
    EXPECT_EQ(seen(driver), offline);
    EXPECT_FALSE(driver.state().adReceived);
    driver.wait(1999ms);
    EXPECT_EQ(seen(driver), offline);
    driver.wait(1ms);
    EXPECT_EQ(seen(driver), ready(""));

    driver.tap("buttonHint");
    EXPECT_EQ(seen(driver), waiting);
    EXPECT_EQ(driver.platform().ads.requests().size(), 2u);
}

TEST(HintFlow, EveryTapRequestsAnInterstitialOfTheConfiguredUnitShownWhenLoaded) {
    Settings settings = defaultSettings();
    settings.adUnitId = "unit-under-test";
    PlayDriver driver(settings);
    driver.launch();
    EXPECT_EQ(driver.platform().ads.starts(), std::vector<std::string>{"unit-under-test"});
    EXPECT_TRUE(driver.platform().ads.requests().empty());

    driver.finishLoading();
    driver.playIntro();
    driver.tap("buttonStart");
    driver.frames(1);
    for (int tap = 1; tap <= 3; ++tap) {
        driver.tap("buttonHint");
        ASSERT_EQ(driver.platform().ads.requests().size(), static_cast<size_t>(tap));
        EXPECT_EQ(driver.platform().ads.requests().back().adUnitId, "unit-under-test");
        EXPECT_TRUE(driver.platform().ads.requests().back().showWhenLoaded);
        driver.failAd();
        driver.wait(2000ms);
    }
    EXPECT_EQ(driver.platform().ads.starts().size(), 1u) << "the service is started once per run";
    const auto adLines = driver.platform().journal.linesStartingWith("ads ");
    ASSERT_FALSE(adLines.empty());
    EXPECT_EQ(adLines.front(), "ads start unit-under-test");
}

TEST(HintFlow, FailureSoonAfterAPresentationGivesOneFiringTwoSecondsAfterThePresentation) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.presentAd();
    driver.closeAd();
    driver.wait(1000ms);
    driver.platform().ads.fail();  // a service that reports a failure for a request it already presented
    EXPECT_EQ(seen(driver), offline);
    EXPECT_FALSE(driver.state().adReceived);

    driver.wait(999ms);
    EXPECT_EQ(seen(driver), offline) << "the failure did not start the timer over";
    driver.wait(1ms);
    EXPECT_EQ(seen(driver), ready("")) << "the firing finds no advertisement and brings the button back";
    EXPECT_FALSE(driver.game().hintTimerCounting());
    EXPECT_EQ(driver.platform().clock.pendingTimers(), 0u) << "only one firing follows the two starts";
    driver.wait(3000ms);
    EXPECT_EQ(seen(driver), ready(""));
}

TEST(HintFlow, HintsAreRevealedOnTwoLevelsInOneRun) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    payForAHint(driver);
    EXPECT_EQ(seen(driver), fieldReads(hintOf(1)));

    driver.solveLevel();
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L2");
    EXPECT_EQ(seen(driver), ready(hintOf(1)));
    driver.tap("buttonHint");
    driver.presentAd();
    driver.wait(1999ms);
    EXPECT_EQ(seen(driver), waiting);
    driver.wait(1ms);
    EXPECT_EQ(seen(driver), fieldReads(hintOf(2))) << "the idle timer fires again for the second hint";
}

TEST(HintFlow, EarlierAdvertisementRevealsNothingAfterANewRequestFails) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    payForAHint(driver);
    driver.solveLevel();
    driver.frames(1);
    ASSERT_TRUE(driver.state().adReceived);

    driver.tap("buttonHint");
    driver.failAd();
    EXPECT_FALSE(driver.state().adReceived);
    driver.wait(2000ms);
    EXPECT_EQ(seen(driver), ready(""));
}

TEST(HintFlow, FiringWritesTheHintOfTheLevelOnScreenThen) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.presentAd();
    driver.closeAd();
    driver.wait(500ms);
    driver.solveLevel();
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L2");
    EXPECT_EQ(seen(driver), ready("please wait..."));

    driver.wait(1500ms);
    EXPECT_EQ(seen(driver), ready(hintOf(2))) << "level 2's hint lands in the hidden field";
    driver.tap("buttonHint");
    EXPECT_EQ(seen(driver), waiting);
}

TEST(HintFlow, FiringWithAnAdvertisementOffTheLevelsLeavesTheText) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.presentAd();
    driver.closeAd();
    driver.tap("buttonMenu");
    driver.frames(1);
    EXPECT_EQ(seen(driver), off("please wait..."));

    driver.wait(2000ms);
    EXPECT_EQ(driver.state().currentLevel, 0);
    EXPECT_TRUE(driver.state().adReceived);
    EXPECT_EQ(seen(driver), off("please wait..."));
}

TEST(HintFlow, OfflineFieldLeftForAnotherLevelIsEmptiedByThePendingFiring) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.failAd();
    driver.solveLevel();
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L2");
    EXPECT_EQ(seen(driver), ready("connect to the Internet"));
    driver.wait(2000ms);
    EXPECT_EQ(seen(driver), ready(""));
}

TEST(HintFlow, LateFiringAfterAFailureKeepsTheButtonOffUntilTheNextLevel) {
    struct Case {
        const char* what;
        int level;
        std::function<void(PlayDriver&)> leaveWhileAskingForAHint;
        const char* screenLeftFor;
    };
    const std::vector<Case> cases{
        {"failure, then the menu button", 1,
         [](PlayDriver& d) {
             d.tap("buttonHint");
             d.failAd();
             d.tap("buttonMenu");
         },
         "Menu"},
        {"failure, then the right code on the last level", levelCount,
         [](PlayDriver& d) {
             d.tap("buttonHint");
             d.failAd();
             d.solveLevel();
         },
         "TheEnd"},
        {"menu button, then the failure", 1,
         [](PlayDriver& d) {
             d.tap("buttonHint");
             d.tap("buttonMenu");
             d.failAd();
         },
         "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayDriver driver;
        driver.launchOnLevel(c.level);
        driver.frames(1);
        c.leaveWhileAskingForAHint(driver);
        driver.frames(1);
        ASSERT_EQ(driver.screen(), c.screenLeftFor);
        EXPECT_FALSE(driver.shown("buttonHint"));

        driver.wait(2000ms);
        EXPECT_EQ(seen(driver), off(""));
        EXPECT_FALSE(driver.canTap("buttonHint"));

        if (driver.screen() == "TheEnd") driver.tap("buttonMenu");
        driver.tap("buttonStart");
        driver.frames(1);
        EXPECT_EQ(seen(driver), ready(""));
        EXPECT_TRUE(driver.canTap("buttonHint"));
    }
}

TEST(HintFlow, ATapOnTheButtonOnItsWayOffTheLevelsAsksForNoAdvertisement) {
    // Until the tick after a screen change the button is still up; tapped then, it starts nothing.
    const std::vector<std::pair<const char*, std::function<void(PlayDriver&)>>> leaving{
        {"the menu button", [](PlayDriver& d) { d.tap("buttonMenu"); }},
        {"the right code on the last level", [](PlayDriver& d) { d.solveLevel(); }},
    };
    for (const auto& [how, leave] : leaving) {
        SCOPED_TRACE(how);
        PlayDriver driver;
        driver.launchOnLevel(levelCount);
        driver.frames(1);
        leave(driver);
        ASSERT_EQ(driver.state().currentLevel, 0);
        ASSERT_TRUE(driver.canTap("buttonHint")) << "the button is still up for this one tick";
        driver.tap("buttonHint");
        EXPECT_TRUE(driver.platform().ads.requests().empty());
        driver.frames(1);
        EXPECT_EQ(seen(driver), off(""));
        EXPECT_FALSE(driver.adOnScreen());
    }
}

TEST(HintFlow, UnansweredRequestWaitsUntilTheNextScreenEntry) {
    PlayDriver driver;
    driver.launchOnLevel(1);
    driver.frames(1);
    driver.tap("buttonHint");
    driver.frames(600);
    driver.wait(10s);
    EXPECT_EQ(seen(driver), waiting);
    EXPECT_FALSE(driver.game().hintTimerCounting());

    driver.solveLevel();
    EXPECT_EQ(seen(driver), waiting);
    driver.frames(1);
    EXPECT_EQ(seen(driver), ready("please wait..."));

    driver.tap("buttonHint");
    driver.tap("buttonMenu");
    driver.frames(1);
    EXPECT_EQ(seen(driver), off("please wait..."));
}

}  // namespace
}  // namespace pictolock::headless
