// The 37 screens in their order, the labels that name them, and the moves that enter them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Plays the headless game from screen to screen and checks what entering a screen does, first time
// and again. Labels and positions are checked on their own first; the flow tests then tap through
// menu and levels and compare the game state with what the fake platform recorded: its journal,
// screen views and sounds. Counts and journal marks are taken just before the move under test, so
// that what earlier moves left behind does not blur the result. A screen that skipped its entry,
// ran it twice or ran it for a bad label would show up as a wrong difference.
int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Level n sits at position n + 3, after loading, intro and menu, so level 33 is at 36 and the end
// screen at 37. Level 1 is the one row where both inclusive tests hold, which pins down the
// boundary.
TEST(ScreenId, PositionTestsAroundTheFirstLevel) {
    struct Case {
        ScreenId screen;
        int position;
        bool beforeL1;
        bool atOrAfterL1;
        bool atOrBeforeL1;
    };
    const std::vector<Case> cases{
        {ScreenId::loading(), 1, true, false, true},  {ScreenId::intro(), 2, true, false, true},
        {ScreenId::menu(), 3, true, false, true},     {ScreenId::level(1), 4, false, true, true},
        {ScreenId::level(2), 5, false, true, false},  {ScreenId::level(33), 36, false, true, false},
        {ScreenId::theEnd(), 37, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.name());
        EXPECT_EQ(c.screen.position(), c.position);
        EXPECT_EQ(c.screen.beforeL1(), c.beforeL1);
        EXPECT_EQ(c.screen.atOrAfterL1(), c.atOrAfterL1);
        EXPECT_EQ(c.screen.atOrBeforeL1(), c.atOrBeforeL1);
    }
}

TEST(ScreenId, LabelsNameEveryScreenButTheLoadingScreen) {
    // An empty optional marks a label that must be refused. Matching is exact: case, spaces, signs
    // and leading zeros count, so "L01" is no second name for "L1", and the numbers just outside
    // the range, 0 and 34, are refused too.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"Name", 2}, {"Menu", 3},    {"L1", 4},       {"L7", 10},      {"L23", 26},
        {"L33", 36}, {"TheEnd", 37}, {"Loading", {}}, {"", {}},        {"L", {}},
        {"L0", {}},  {"L01", {}},    {"L007", {}},    {"L34", {}},     {"L100", {}},
        {"L-1", {}}, {"L+1", {}},    {"l1", {}},      {" L1", {}},     {"L1 ", {}},
        {"L3a", {}}, {"menu", {}},   {"Theend", {}},  {"The End", {}}, {"Main Menu", {}},
    };
    for (const auto& [label, position] : cases) {
        SCOPED_TRACE("label \"" + label + "\"");
        const std::optional<ScreenId> screen = ScreenId::fromLabel(label);
        ASSERT_EQ(screen.has_value(), position.has_value());
        if (screen) {
            EXPECT_EQ(screen->position(), *position);
        }
    }
    // Starts at 2 because the loading screen at position 1 has a name that fromLabel refuses, as
    // the table above shows. For the others, name and label must lead back to the same screen.
    for (int position = 2; position <= ScreenId::screenCount; ++position) {
        const ScreenId screen = ScreenId::atPosition(position);
        EXPECT_EQ(ScreenId::fromLabel(screen.name()), screen) << screen.name();
    }
    EXPECT_EQ(ScreenId::level(23).name(), "L23");
    EXPECT_EQ(ScreenId::level(23).levelNumber(), 23);
}

TEST(ScreenFlow, ReturningToTheMenuRunsItsEntryAgain) {
    PlayDriver driver;
    driver.launchToMenu();
    // Sound is switched off before leaving, so that soundOn being true after the return can only
    // come from the menu's entry.
    driver.tap("buttonSoundOn");
    driver.tap("buttonStart");
    ASSERT_EQ(driver.screen(), "L1");
    ASSERT_FALSE(driver.state().soundOn);
    const int soundsMade = driver.platform().sound.soundsMade();
    // Progress that reached the store while the level was on screen.
    driver.saveProgress(5.0);

    driver.tap("buttonMenu");
    EXPECT_EQ(driver.screen(), "Menu");
    EXPECT_EQ(driver.platform().analytics.screenViews(),
              (std::vector<std::string>{"Main Menu", "Level 1", "Main Menu"}));
    EXPECT_TRUE(driver.state().soundOn);
    // One opening belongs to the first menu entry and one to the return. Starting the level must
    // add none.
    EXPECT_EQ(count(driver.platform().journal.lines(), "store open savedLevelSharedObject"), 2);
    EXPECT_EQ(driver.text("levelMenuText"), "5") << "the store is read again";
    EXPECT_EQ(driver.state().levelNumberReached, 5);
    EXPECT_EQ(driver.platform().sound.soundsMade(), soundsMade + 3)
        << "the three sounds are made ready again";
    EXPECT_FALSE(driver.shown("infoPage"));
    EXPECT_FALSE(driver.stage().at("buttonMenu").visible());
}

TEST(ScreenFlow, ReplayingALevelRunsItsEntryAgain) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "L2");
    const LevelSpec& level = driver.levelOnScreen();
    // A freshly entered level shows the first symbol of its alphabet on each wheel, so the
    // expected code is that symbol repeated wheelCount times.
    const std::string initialCode(static_cast<size_t>(level.wheelCount), firstSymbol(level.alphabet));
    // The first wheel goes forward and the last one back, which leaves a code that a real re-entry
    // has to wipe. The assertion after them proves that the display did change.
    driver.tap(driver.wheelPath(1, "buttonNumber"));
    driver.tap(driver.wheelPath(level.wheelCount, "buttonNumberPrevious"));
    ASSERT_NE(driver.shownCode(), initialCode);

    driver.tap("buttonMenu");
    // Solving level 1 raised the saved progress to 2, so the menu offers level 2 and Start leads
    // back to the level just left.
    ASSERT_EQ(driver.text("levelMenuText"), "2");
    driver.tap("buttonStart");
    EXPECT_EQ(driver.screen(), "L2");
    EXPECT_EQ(driver.shownCode(), initialCode);
    // One view comes from solving level 1, the other from Start on the menu.
    EXPECT_EQ(count(driver.platform().analytics.screenViews(), "Level 2"), 2);
}

TEST(ScreenFlow, TapsRunOnceHoweverOftenTheMenuWasEntered) {
    PlayDriver driver;
    driver.launchToMenu();
    // Launching was the first visit, so counting from 2 to 5 gives five menu entries. If an entry
    // added its tap handlers again, one tap would now run several times and the counts below would
    // grow by more than one.
    for (int visit = 2; visit <= 5; ++visit) {
        driver.tap("buttonStart");
        driver.tap("buttonMenu");
    }
    ASSERT_EQ(count(driver.platform().analytics.screenViews(), "Main Menu"), 5);
    const size_t plays = driver.platform().sound.plays().size();
    const size_t views = driver.platform().analytics.screenViews().size();

    driver.tap("buttonStart");
    EXPECT_EQ(driver.screen(), "L1");
    EXPECT_EQ(driver.platform().sound.plays().size(), plays + 1);
    EXPECT_EQ(driver.platform().analytics.screenViews().size(), views + 1);
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.platform().sound.plays().size(), plays + 2);
    EXPECT_EQ(driver.platform().analytics.screenViews().size(), views + 2);
}

TEST(ScreenFlow, ShowScreenWithALabelThatNamesNoScreenChangesNothing) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonStart");
    driver.solveLevel();
    driver.frames(1);
    ASSERT_EQ(driver.screen(), "L2");
    // A turned wheel makes the level differ from its fresh state, so an unwanted re-entry would be
    // seen in the code.
    driver.tap(driver.wheelPath(2, "buttonNumber"));
    // The level comes first and the menu second, since the tap that opens the menu leaves the
    // level for good.
    for (const bool onMenu : {false, true}) {
        if (onMenu) driver.tap("buttonMenu");
        for (const char* label : {"L0", "L34", "L02", "Loading", "", "l2", "Level 2", "theend"}) {
            SCOPED_TRACE(driver.screen() + " given \"" + label + "\"");
            const std::string screen = driver.screen();
            // The menu has no wheels to read, so the number in its level selector is compared
            // there instead.
            const std::string code = onMenu ? driver.text("levelMenuText") : driver.shownCode();
            const size_t mark = driver.platform().journal.mark();
            // This is a copy, taken before the call, so later changes in the driver's state do not
            // reach it.
            const GameState state = driver.state();

            driver.game().showScreen(label);
            EXPECT_EQ(driver.screen(), screen);
            EXPECT_EQ(driver.game().currentScreen(), ScreenId::fromLabel(screen));
            EXPECT_EQ(onMenu ? driver.text("levelMenuText") : driver.shownCode(), code);
            EXPECT_EQ(driver.platform().journal.since(mark), std::vector<std::string>{});
            EXPECT_EQ(driver.state().currentLevel, state.currentLevel);
            EXPECT_EQ(driver.state().levelChanged, state.levelChanged);
            EXPECT_EQ(driver.state().soundOn, state.soundOn);
            EXPECT_EQ(driver.state().levelNumberReached, state.levelNumberReached);
        }
    }
}

TEST(ScreenFlow, NoMoveLeadsBackToLoadingOrTheIntro) {
    PlayDriver driver;
    driver.launch();
    driver.finishLoading();
    ASSERT_EQ(driver.screen(), "Name");
    // Ten frames move the intro away from its first frame, so a restart would be visible as a
    // changed frame number.
    driver.frames(10);
    const int introFrame = driver.stage().at("nameMC").currentFrame();
    driver.finishLoading();
    driver.reportLoading(10, 100);
    EXPECT_EQ(driver.screen(), "Name");
    EXPECT_EQ(driver.stage().at("nameMC").currentFrame(), introFrame) << "a second completion starts nothing";

    driver.playIntro();
    std::vector<std::string> screens;
    auto note = [&] { screens.push_back(driver.screen()); };
    // Three intro lengths give a timeline that was still running enough time to hand over to the
    // menu again.
    driver.frames(3 * introFrameCount);
    note();
    driver.finishLoading();
    driver.reportLoading(100, 100);
    note();
    driver.tap("buttonStart");
    note();
    driver.solveLevel();
    note();
    driver.tap("buttonMenu");
    note();
    driver.frames(3 * introFrameCount);
    note();
    // The notes follow the steps above: after the idle frames, after the repeated loading reports,
    // on level 1, on level 2, back on the menu, and after more idle frames.
    EXPECT_EQ(screens, (std::vector<std::string>{"Menu", "Menu", "L1", "L2", "Menu", "Menu"}));
    EXPECT_EQ(driver.platform().ads.starts().size(), 1u) << "the loading screen's entry ran once";
    EXPECT_EQ(driver.platform().analytics.trackers().size(), 1u);
}

}  // namespace
}  // namespace pictolock::headless
