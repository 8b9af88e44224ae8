// Back as a player presses it on each screen: what it closes or leaves, and where it has nothing to do.
#include "frontend/back_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/play_driver.h"
#include "levels/level_catalogue.h"

namespace pictolock::frontend {
namespace {

using headless::PlayDriver;

struct BackCase {
    const char* where;
    std::function<void(PlayDriver&)> reach;
    std::string target;       // the button Back taps; empty: Back leaves the game
    int steps;                // how many Backs the game takes from there
    std::string screenAfter;  // the screen once Back has been taken
    bool infoPageAfter;       // the info page still on show
};

void openLevel3(PlayDriver& d) {
    d.launchOnLevel(3);
}

const std::vector<BackCase>& cases() {
    static const std::vector<BackCase> table = {
        {"a level", openLevel3, "buttonMenu", 1, "Menu", false},
        {"the info page over a level",
         [](PlayDriver& d) {
             openLevel3(d);
             d.tap("buttonInfo");
         },
         "infoPage/buttonGoToMenu", 2, "L3", false},
        {"the info page over the menu",
         [](PlayDriver& d) {
             d.launchToMenu();
             d.tap("buttonInfo");
         },
         "infoPage/buttonGoToMenu", 1, "Menu", false},
        {"the end screen",
         [](PlayDriver& d) {
             d.saveProgress(LevelCatalogue().rows().size());
             d.launchToMenu();
             d.startLevel(static_cast<int>(LevelCatalogue().rows().size()));
             d.solveLevel();
         },
         "buttonMenu", 1, "Menu", false},
        {"the menu", [](PlayDriver& d) { d.launchToMenu(); }, "", 0, "Menu", false},
        {"the intro",
         [](PlayDriver& d) {
             d.launch();
             d.finishLoading();
             d.frames(1);
         },
         "", 0, "Name", false},
        {"the loading screen", [](PlayDriver& d) { d.launch(); }, "", 0, "Loading", false},
    };
    return table;
}

TEST(BackStep, ClosesTheInfoPageLeavesALevelForTheMenuAndLeavesTheGameOnlyFromTheMenu) {
    for (const BackCase& c : cases()) {
        SCOPED_TRACE(c.where);
        PlayDriver driver;
        c.reach(driver);
        const std::string before = driver.screen();
        EXPECT_EQ(backTarget(driver.stage()), c.target);
        EXPECT_EQ(backSteps(driver.stage()), c.steps);
        EXPECT_EQ(stepBack(driver.stage()), !c.target.empty());
        driver.frames(1);
        EXPECT_EQ(driver.screen(), c.screenAfter);
        EXPECT_EQ(driver.shown("infoPage"), c.infoPageAfter);
        if (c.target.empty()) {
            EXPECT_EQ(driver.screen(), before) << "Back with nothing to do changes nothing";
        }
    }
}

TEST(BackStep, TwoBacksFromTheInfoPageOverALevelReachTheMenuAndAThirdHasNothingLeft) {
    PlayDriver driver;
    openLevel3(driver);
    driver.tap("buttonInfo");
    ASSERT_TRUE(driver.shown("infoPage"));
    EXPECT_TRUE(stepBack(driver.stage()));
    EXPECT_EQ(driver.screen(), "L3");
    EXPECT_EQ(backSteps(driver.stage()), 1);
    EXPECT_TRUE(stepBack(driver.stage()));
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_FALSE(stepBack(driver.stage()));
    EXPECT_EQ(backTarget(driver.stage()), "");
    EXPECT_EQ(backSteps(driver.stage()), 0);
}

}  // namespace
}  // namespace pictolock::frontend
