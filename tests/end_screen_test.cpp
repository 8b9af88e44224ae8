// The end screen after level 33: its cues, the controls it leaves, its full-edition button and replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// A player whose saved progress reaches the last level starts it from the menu.
void startLastLevel(PlayDriver& driver, bool soundOn = true) {
    driver.saveProgress(levelCount);
    driver.launchToMenu();
    if (!soundOn) driver.tap("buttonSoundOn");
    driver.startLevel(levelCount);
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L33");
}

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(EndScreen, RightCodeOnTheLastLevelPlaysTheSuccessCueThenTheFinalCue) {
    PlayDriver driver;
    startLastLevel(driver);
    const size_t mark = driver.platform().journal.mark();
    driver.solveLevel();
    EXPECT_EQ(driver.screen(), "TheEnd");
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"sound WinSound", "feedback accepted 33",
                                        "analytics screenview The End", "sound TotalWinSound"}));
    const auto& plays = driver.platform().sound.plays();
    ASSERT_GE(plays.size(), 2u);
    EXPECT_EQ(plays[plays.size() - 2].at, plays.back().at)
        << "the final cue starts while the success cue plays";
}

TEST(EndScreen, WithSoundOffTheEndIsSilentAndTheSwitchComesBackOff) {
    PlayDriver driver;
    startLastLevel(driver, false);
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "TheEnd");
    EXPECT_FALSE(driver.state().soundOn);
    driver.frames(1);
    driver.tap("buttonMenu");
    EXPECT_TRUE(driver.platform().sound.plays().empty());
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_FALSE(driver.shown("buttonSoundOn"));
    EXPECT_TRUE(driver.canTap("buttonSoundOff"));
}

TEST(EndScreen, OffersOnlyTheMenuButtonAndHidesTheHintControlsOnTheNextTick) {
    PlayDriver driver;
    startLastLevel(driver);
    driver.tap("buttonHint");  // a hint under way: the field reads "please wait..."
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "TheEnd");
    EXPECT_FALSE(driver.stage().at("buttonInfo").visible());
    EXPECT_FALSE(driver.stage().at("buttonSoundOn").visible());
    EXPECT_FALSE(driver.stage().at("buttonSoundOff").visible());
    EXPECT_TRUE(driver.canTap("buttonMenu"));
    EXPECT_TRUE(driver.canTap("theend/buttonGetFullVersion"));
    EXPECT_EQ(driver.state().currentLevel, 0);

    driver.frames(1);
    EXPECT_FALSE(driver.shown("buttonHint"));
    EXPECT_FALSE(driver.shown("textHint"));
}

TEST(EndScreen, FullEditionButtonOpensTheStorePageAndReportsNothing) {
    Settings settings = defaultSettings();
    settings.fullEditionUrl = "https://store.test/app/full-edition-from-the-end";
    PlayDriver driver(settings);
    startLastLevel(driver);
    driver.solveLevel();
    const size_t mark = driver.platform().journal.mark();
    driver.tap("theend/buttonGetFullVersion");
    driver.tap("theend/buttonGetFullVersion");
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"browser " + settings.fullEditionUrl,
                                        "browser " + settings.fullEditionUrl}));
    EXPECT_EQ(driver.screen(), "TheEnd");
}

TEST(EndScreen, ProgressStaysAtThirtyThreeAfterTheEnd) {
    PlayDriver driver;
    driver.saveProgress(levelCount - 1);
    driver.launchToMenu();
    driver.tap("buttonStart");
    ASSERT_EQ(driver.screen(), "L32");
    driver.solveLevel();
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "TheEnd");
    EXPECT_EQ(driver.platform().journal.linesStartingWith("store write"),
              std::vector<std::string>{"store write savedLevel 33"})
        << "level 32 raises the progress, level 33 writes nothing";
    EXPECT_EQ(driver.state().levelNumberReached, levelCount);

    driver.tap("buttonMenu");
    EXPECT_EQ(driver.text("levelMenuText"), "33");
    driver.tap("arrowRightLevel");
    EXPECT_EQ(driver.text("levelMenuText"), "33");
    EXPECT_EQ(driver.savedLevel(), 33.0);
    EXPECT_EQ(driver.state().levelNumberReached, levelCount);
}

TEST(EndScreen, ReplayingTheLastLevelEntersTheEndAgain) {
    Settings settings = defaultSettings();
    settings.fullEditionUrl = "https://store.test/app/full-edition-again";
    PlayDriver driver(settings);
    startLastLevel(driver);
    driver.solveLevel();
    driver.tap("buttonMenu");
    ASSERT_EQ(driver.text("levelMenuText"), "33");
    driver.tap("buttonStart");
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L33");
    ASSERT_TRUE(driver.shown("buttonInfo"));

    driver.solveLevel();
    EXPECT_EQ(driver.screen(), "TheEnd");
    EXPECT_EQ(count(driver.platform().sound.playedAssets(), "TotalWinSound"), 2);
    EXPECT_EQ(count(driver.platform().analytics.screenViews(), "The End"), 2);
    EXPECT_FALSE(driver.stage().at("buttonInfo").visible());
    EXPECT_FALSE(driver.stage().at("buttonSoundOn").visible());
    EXPECT_FALSE(driver.stage().at("buttonSoundOff").visible());
    EXPECT_TRUE(driver.canTap("buttonMenu"));
    driver.frames(1);
    EXPECT_FALSE(driver.shown("buttonHint"));

    driver.tap("theend/buttonGetFullVersion");
    EXPECT_EQ(driver.platform().browser.opened(), std::vector<std::string>{settings.fullEditionUrl});
}

}  // namespace
}  // namespace pictolock::headless
