// The main menu: the level selector and its bounds, start, exit, the full edition and the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// The menu is exercised through real taps, with the selector's text, the state and the platform's
// records as evidence. The selector moves between 1 and the highest level reached, the start
// button opens the level it shows, and each return to the menu sets it to the highest level again.
// Progress is placed in the store before the launch in most cases, because the menu reads it on
// entry. Further tests cover leaving the game, opening the store page, and repeated entries, which
// must not pile up handlers.
std::string selector(PlayDriver& driver) {
    return driver.text("levelMenuText");
}

// Whole lines have to match, so "Level 7" as part of a longer line is not counted.
long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

TEST(MainMenu, FirstLaunchOffersLevelOneOnlyAndStartingWritesNothing) {
    PlayDriver driver;
    driver.launchToMenu();
    EXPECT_EQ(selector(driver), "1");
    // The state keeps 0 for no progress although the selector shows 1. The start button is what
    // raises it to 1.
    EXPECT_EQ(driver.state().levelNumberReached, 0);
    driver.tap("arrowRightLevel");
    EXPECT_EQ(selector(driver), "1");
    driver.tap("arrowLeftLevel");
    EXPECT_EQ(selector(driver), "1");

    // Before any progress the selector's text is only the design's; the start button does not read it.
    driver.stage().at("levelMenuText").setText("12");
    driver.tap("buttonStart");
    EXPECT_EQ(driver.screen(), "L1");
    EXPECT_EQ(driver.state().levelNumberReached, 1);
    EXPECT_TRUE(driver.platform().journal.linesStartingWith("store write").empty());

    driver.tap("buttonMenu");
    EXPECT_EQ(selector(driver), "1");
    driver.tap("arrowRightLevel");
    EXPECT_EQ(selector(driver), "1") << "level 1 started is the highest reached";
    driver.tap("buttonExit");
    EXPECT_TRUE(driver.platform().journal.linesStartingWith("store write").empty());
    // Level 1 is held in memory only. Neither starting it, returning to the menu nor exiting puts
    // a value in the store.
    EXPECT_FALSE(driver.platform().store.durable("savedLevelSharedObject", "savedLevel").has_value());
}

TEST(MainMenu, ArrowsStopAtOneAndAtTheHighestLevelReachedWithoutWrapping) {
    PlayDriver driver;
    driver.saveProgress(5.0);
    driver.launchToMenu();
    EXPECT_EQ(selector(driver), "5");

    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        driver.tap("arrowLeftLevel");
        seen.push_back(selector(driver));
    }
    for (int i = 0; i < 6; ++i) {
        driver.tap("arrowRightLevel");
        seen.push_back(selector(driver));
    }
    // From 5, four taps reach 1 and two more have no effect; going up, four taps reach 5 and two
    // more are ignored. Wrapping would show a 5 after the first 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "1", "1", "2", "3", "4", "5", "5", "5"}));
    EXPECT_TRUE(driver.platform().journal.linesStartingWith("sound").empty());
    EXPECT_EQ(driver.state().levelNumberReached, 5) << "the arrows change nothing but the selector";

    // Two steps down from 5 give 3, and the start button must open that level and not the highest
    // one.
    driver.tapTimes("arrowLeftLevel", 2);
    driver.tap("buttonStart");
    EXPECT_EQ(driver.screen(), "L3");
    EXPECT_EQ(driver.text("levelNumber"), "3");
}

TEST(MainMenu, SavedLastLevelStopsTheSelectorAtThirtyThree) {
    PlayDriver driver;
    driver.saveProgress(33.0);
    driver.launchToMenu();
    driver.tap("arrowRightLevel");
    EXPECT_EQ(selector(driver), "33");
    // Forty taps exceed the 32 steps between the two ends, so the surplus taps press against the
    // bound in each direction.
    driver.tapTimes("arrowLeftLevel", 40);
    EXPECT_EQ(selector(driver), "1");
    driver.tapTimes("arrowRightLevel", 40);
    EXPECT_EQ(selector(driver), "33");
    driver.tap("buttonStart");
    EXPECT_EQ(driver.screen(), "L33");
}

TEST(MainMenu, ReplayingALowerLevelThenReturningShowsTheSavedLevel) {
    PlayDriver driver;
    driver.saveProgress(7.0);
    driver.launchToMenu();
    // Four steps down from 7 select level 3. Coming back must show 7 again, not the level just
    // played.
    driver.tapTimes("arrowLeftLevel", 4);
    driver.tap("buttonStart");
    ASSERT_EQ(driver.screen(), "L3");
    driver.tap("buttonMenu");
    EXPECT_EQ(selector(driver), "7");
    EXPECT_EQ(driver.state().levelNumberReached, 7);

    driver.tapTimes("arrowLeftLevel", 4);
    driver.tap("buttonStart");
    // Solving level 3 leads to level 4, which is still below 7, so the progress must not fall to
    // it.
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "L4");
    driver.tap("buttonMenu");
    EXPECT_EQ(selector(driver), "7");
}

TEST(MainMenu, MenuButtonBringsBackTheMenuWithTheHighestLevelReached) {
    struct Return {
        const char* from;
        // Runs when level 1 has already been started on a first run, and takes the game from there
        // to the screen whose menu button is tested.
        std::function<void(PlayDriver&)> reach;
        const char* selector;
    };
    const Return returns[] = {
        {"level 1 on a first run", [](PlayDriver&) {}, "1"},
        {"level 3 after solving 1 and 2",
         [](PlayDriver& d) {
             d.solveLevel();
             d.solveLevel();
         },
         "3"},
        // The store cannot be read, so the selector's text comes from the progress in memory alone.
        {"level 3 with an unreadable store",
         [](PlayDriver& d) {
             d.platform().store.failReads = true;
             d.solveLevel();
             d.solveLevel();
         },
         "3"},
        {"the end screen",
         [](PlayDriver& d) {
             // The value is stored while level 1 is on screen, so the game does not know it yet.
             // Going back to the menu reads it, and the next start then opens level 33.
             d.saveProgress(33.0);
             d.tap("buttonMenu");
             d.tap("buttonStart");
             d.solveLevel();
             EXPECT_FALSE(d.shown("buttonInfo"));
         },
         "33"},
    };
    for (const Return& ret : returns) {
        SCOPED_TRACE(ret.from);
        PlayDriver driver;
        driver.launchToMenu();
        driver.tap("buttonStart");
        EXPECT_TRUE(driver.shown("buttonMenu"));
        // This confirms that the selector is hidden before the return, so finding it shown
        // afterwards is a real change.
        EXPECT_FALSE(driver.stage().at("levelMenuText").visible());
        ret.reach(driver);
        driver.frames(1);
        ASSERT_TRUE(driver.canTap("buttonMenu"));

        driver.tap("buttonMenu");
        EXPECT_EQ(driver.screen(), "Menu");
        EXPECT_EQ(selector(driver), ret.selector);
        EXPECT_FALSE(driver.stage().at("buttonMenu").visible());
        EXPECT_TRUE(driver.shown("levelMenuText"));
        EXPECT_TRUE(driver.shown("buttonInfo"));
        EXPECT_FALSE(driver.shown("infoPage"));
        EXPECT_EQ(driver.state().currentLevel, 0);
        EXPECT_TRUE(driver.canTap("buttonStart"));
    }
}

TEST(MainMenu, ExitButtonEndsTheApplicationOnceAndWritesNothing) {
    PlayDriver driver;
    driver.saveProgress(4.0);
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.solveLevel();
    driver.tap("buttonMenu");
    // The mark comes after level 4 was solved and saved. The exit must therefore be the only line,
    // with the 5 already in the store.
    const std::size_t mark = driver.platform().journal.mark();
    driver.tap("buttonExit");
    EXPECT_EQ(driver.platform().journal.since(mark), std::vector<std::string>{"exit"});
    EXPECT_EQ(driver.platform().appExit.exits(), 1);
    EXPECT_EQ(driver.savedLevel(), 5.0);
}

TEST(MainMenu, FullEditionButtonOpensTheStorePageAndReportsNothing) {
    Settings settings = defaultSettings();
    // The test sets its own address, so the comparison does not depend on the default settings.
    settings.fullEditionUrl = "https://full-edition.test/store-page";
    PlayDriver driver(settings);
    driver.launchToMenu();
    const std::size_t mark = driver.platform().journal.mark();
    driver.tap("buttonGetFullVersionMenu");
    driver.tap("buttonGetFullVersionMenu");
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"browser https://full-edition.test/store-page",
                                        "browser https://full-edition.test/store-page"}));
    // The list is the analytics of the whole run, so the single menu view shows that neither tap
    // was reported.
    EXPECT_EQ(driver.platform().analytics.reports(), std::vector<std::string>{"screenview Main Menu"});
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(selector(driver), "1");
}

TEST(MainMenu, ManyEntriesStillRunEachHandlerOncePerTap) {
    PlayDriver driver;
    driver.saveProgress(7.0);
    driver.launchToMenu();
    for (int round = 0; round < 5; ++round) {
        driver.tap("buttonStart");
        driver.frames(1);
        driver.tap("buttonMenu");
        driver.frames(1);
    }
    // The launch makes the first entry and the five rounds add one return each, which gives six.
    ASSERT_EQ(countOf(driver.platform().analytics.screenViews(), "Main Menu"), 6);
    // The shared controls live through every entry; some of their handlers (the switch's) would not show
    // a second run, so count what each holds.
    for (const char* shared :
         {"buttonMenu", "buttonInfo", "buttonSoundOn", "buttonSoundOff", "infoPage/buttonGoToMenu",
          "infoPage/linkFacebook", "infoPage/buttonGetFullVersion"}) {
        EXPECT_EQ(driver.stage().at(shared).tapHandlers().size(), 1u) << shared;
    }

    // A handler attached twice would step twice, so 7 would turn into 5 instead of 6.
    driver.tap("arrowLeftLevel");
    EXPECT_EQ(selector(driver), "6");
    driver.tap("arrowRightLevel");
    EXPECT_EQ(selector(driver), "7");

    std::size_t mark = driver.platform().journal.mark();
    driver.tap("buttonGetFullVersionMenu");
    // One tap must leave one line; a leftover handler from an earlier entry would open the page
    // again.
    EXPECT_EQ(driver.platform().journal.since(mark).size(), 1u);

    mark = driver.platform().journal.mark();
    driver.tap("buttonStart");
    const auto afterStart = driver.platform().journal.since(mark);
    EXPECT_EQ(countOf(afterStart, "sound WinSound"), 1);
    EXPECT_EQ(countOf(afterStart, "analytics screenview Level 7"), 1);
    // The size closes the gap left by the two counts: besides the cue and the view nothing else
    // may happen, store writes included.
    EXPECT_EQ(afterStart.size(), 2u);
    EXPECT_EQ(driver.screen(), "L7");

    driver.tap("buttonMenu");
    driver.tap("buttonExit");
    EXPECT_EQ(driver.platform().appExit.exits(), 1);
}

}  // namespace
}  // namespace pictolock::headless
