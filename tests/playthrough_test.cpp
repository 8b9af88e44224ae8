// A whole game from a first launch to the end screen, played with the catalogue's own answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// One game runs from loading and intro through all levels to the end screen and back to the menu,
// checking screen, saved level, cues and views on the way. A second test carries the stored value
// from one driver to another to stand for a restart. Both rely on solveLevel, which takes the
// answers from the level data.
TEST(Playthrough, FirstLaunchToTheEndSolvesEveryLevelInOrder) {
    PlayDriver driver;
    driver.launch();
    driver.reportLoading(400, 1000);
    driver.reportLoading(1000, 1000);
    driver.finishLoading();
    driver.playIntro();
    ASSERT_EQ(driver.screen(), "Menu");
    EXPECT_FALSE(driver.shown("buttonHint"));

    driver.tap("buttonStart");
    for (int level = 1; level <= levelCount; ++level) {
        driver.frames(1);
        ASSERT_EQ(driver.screen(), "L" + std::to_string(level));
        EXPECT_EQ(driver.text("levelNumber"), std::to_string(level));
        EXPECT_TRUE(driver.shown("buttonHint"));
        driver.solveLevel();
        // The last level has no successor to save, so the value written after level 32 remains and
        // is checked after the loop.
        if (level < levelCount) {
            EXPECT_EQ(driver.savedLevel(), level + 1);
        }
    }
    driver.frames(1);
    EXPECT_EQ(driver.screen(), "TheEnd");
    EXPECT_EQ(driver.savedLevel(), 33);
    EXPECT_FALSE(driver.shown("buttonHint"));
    EXPECT_FALSE(driver.shown("buttonInfo"));
    EXPECT_TRUE(driver.shown("buttonMenu"));

    // The start cue, one success cue per level, and the final cue.
    std::vector<std::string> cues(1 + levelCount, "WinSound");
    cues.push_back("TotalWinSound");
    // With 33 levels this is 34 times WinSound followed by one TotalWinSound, 35 cues in all.
    // Comparing the full list also fixes their order.
    EXPECT_EQ(driver.platform().sound.playedAssets(), cues);

    std::vector<std::string> views{"Main Menu"};
    for (int level = 1; level <= levelCount; ++level) views.push_back("Level " + std::to_string(level));
    views.push_back("The End");
    EXPECT_EQ(driver.platform().analytics.screenViews(), views);

    driver.tap("buttonMenu");
    driver.frames(1);
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(driver.text("levelMenuText"), "33");
}

TEST(Playthrough, ProgressSurvivesARestartOfTheGame) {
    MemoryStore::Value saved;
    {
        PlayDriver firstRun;
        firstRun.launchToMenu();
        firstRun.tap("buttonStart");
        for (int level = 1; level <= 10; ++level) firstRun.solveLevel();
        firstRun.tap("buttonMenu");
        firstRun.tap("buttonExit");
        EXPECT_EQ(firstRun.platform().appExit.exits(), 1);
        // The dereference needs a stored value, which solving level 1 already wrote.
        saved = *firstRun.platform().store.durable("savedLevelSharedObject", "savedLevel");
    }
    PlayDriver secondRun;
    secondRun.saveProgress(saved);
    secondRun.launchToMenu();
    // Ten solved levels leave 11 as the highest reached, and the new driver knows it only through
    // the copied value.
    EXPECT_EQ(secondRun.text("levelMenuText"), "11");
    secondRun.tap("buttonStart");
    EXPECT_EQ(secondRun.screen(), "L11");
}

}  // namespace
}  // namespace pictolock::headless
