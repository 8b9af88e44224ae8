// What the game reports to the usage-analytics service: screen views, the one event and the tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

using namespace std::chrono_literals;

const std::string fullEditionEvent = "event uiEvents/click/Button GetFullVersion";

std::vector<std::string> screenViews(std::initializer_list<std::string> names) {
    std::vector<std::string> out;
    for (const auto& name : names) out.push_back("screenview " + name);
    return out;
}

TEST(Analytics, FirstRunReportsTheMenuEachLevelAndTheMenuAgainInOrder) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.solveLevel();
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "L3");
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.platform().analytics.reports(),
              screenViews({"Main Menu", "Level 1", "Level 2", "Level 3", "Main Menu"}));
}

TEST(Analytics, LevelEnteredTwiceIsReportedTwice) {
    PlayDriver driver;
    driver.saveProgress(4.0);
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.tap("buttonMenu");
    driver.tap("buttonStart");
    EXPECT_EQ(driver.platform().analytics.reports(),
              screenViews({"Main Menu", "Level 4", "Main Menu", "Level 4"}));
}

TEST(Analytics, SolvingTheLastLevelReportsTheEnd) {
    PlayDriver driver;
    driver.saveProgress(levelCount);
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.solveLevel();
    EXPECT_EQ(driver.platform().analytics.reports(), screenViews({"Main Menu", "Level 33", "The End"}));
}

TEST(Analytics, EachTapOnTheOverlaysFullEditionButtonReportsOnceAfterItsPageOpened) {
    Settings settings = defaultSettings();
    settings.fullEditionUrl = "https://store.test/app/full-edition";
    PlayDriver driver(settings);
    driver.launchToMenu();
    driver.tap("buttonInfo");
    driver.tap("infoPage/buttonGetFullVersion");
    driver.tap("infoPage/buttonGetFullVersion");

    std::vector<std::string> outward;
    for (const auto& line : driver.platform().journal.lines()) {
        if (line.starts_with("browser ") || line.starts_with("analytics event ")) outward.push_back(line);
    }
    const std::string page = "browser " + settings.fullEditionUrl;
    const std::string event = "analytics " + fullEditionEvent;
    EXPECT_EQ(outward, (std::vector<std::string>{page, event, page, event}));
}

TEST(Analytics, NothingElseIsReported) {
    PlayDriver driver;
    driver.saveProgress(levelCount - 1);
    driver.launch();
    driver.reportLoading(300, 1000);
    driver.finishLoading();
    driver.frames(60);
    ASSERT_EQ(driver.screen(), "Name");
    EXPECT_TRUE(driver.platform().analytics.reports().empty()) << "loading and the intro report nothing";
    driver.playIntro();

    // The menu's quiet controls and the overlay apart from its full-edition button.
    driver.tap("arrowLeftLevel");
    driver.tap("arrowRightLevel");
    driver.tap("buttonSoundOn");
    driver.tap("buttonSoundOff");
    driver.tap("buttonGetFullVersionMenu");
    driver.tap("buttonInfo");
    for (const char* link : {"infoPage/linkFacebook", "infoPage/linkTwitter", "infoPage/linkVkontakte",
                             "infoPage/linkMoreGames"}) {
        driver.tap(link);
    }
    driver.tap("infoPage/buttonGoToMenu");

    // A level's wheels, a wrong code, a hint each way and the overlay over the level.
    driver.tap("buttonStart");
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L32");
    driver.dial(driver.wrongCode());
    driver.submit();
    driver.tap("buttonHint");
    driver.failAd();
    driver.wait(2000ms);
    driver.tap("buttonHint");
    driver.presentAd();
    driver.wait(2000ms);
    driver.closeAd();
    driver.tap("buttonInfo");
    driver.tap("infoPage/buttonGoToMenu");

    driver.solveLevel();
    driver.solveLevel();
    driver.tap("theend/buttonGetFullVersion");
    EXPECT_EQ(driver.platform().analytics.reports(),
              screenViews({"Main Menu", "Level 32", "Level 33", "The End"}));
}

TEST(Analytics, TrackerIsCreatedOnceWithTheTrackingIdBeforeTheFirstReport) {
    Settings settings = defaultSettings();
    settings.trackingId = "tracking-under-test";
    PlayDriver driver(settings);
    driver.launch();
    EXPECT_EQ(driver.platform().analytics.trackers(), std::vector<std::string>{"tracking-under-test"})
        << "the tracker is made while loading";
    driver.finishLoading();
    driver.playIntro();
    driver.tap("buttonStart");
    driver.tap("buttonMenu");
    driver.tap("buttonStart");
    driver.solveLevel();
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.platform().analytics.trackers().size(), 1u);

    const auto& lines = driver.platform().journal.lines();
    const auto tracker = std::find(lines.begin(), lines.end(), "analytics tracker tracking-under-test");
    const auto firstReport = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("analytics screenview ") || line.starts_with("analytics event ");
    });
    const auto adsStart = std::find_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("ads start "); });
    ASSERT_NE(tracker, lines.end());
    ASSERT_NE(firstReport, lines.end());
    EXPECT_LT(tracker, firstReport);
    EXPECT_LT(adsStart, tracker) << "the hint machinery starts first, then the tracker";
}

}  // namespace
}  // namespace pictolock::headless
