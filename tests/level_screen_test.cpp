// A level screen as the player meets it: what its entry sets up, the lock's handlers, right and wrong codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Each test drives a whole headless game through PlayDriver: it launches a fresh driver, reaches a
// level, turns wheels and submits codes by tapping, then compares the screen, the shared state and
// what the platform recorded. Effects are checked through the journal, where a mark taken just
// before an action limits the comparison to the lines that action caused, in their order. Levels
// are addressed by number but controls by the picture that shows them, so paths come either from
// the driver or from explicit tables. The groups follow a level's course: entry, controls, right
// codes, wrong codes and the feedback given for each submission.
int viewsOf(PlayDriver& driver, const std::string& view) {
    const auto views = driver.platform().analytics.screenViews();
    return static_cast<int>(std::count(views.begin(), views.end(), view));
}

// A level and the code its wheels show on entry, every wheel on the alphabet's first symbol.
struct EntryCase {
    int level;
    // One character stands for each wheel, so "00" belongs to a lock of two wheels. The test
    // overwrites characters at wheel positions, so a string shorter than the wheel count would be
    // indexed past its end.
    const char* firstCode;
};

const std::vector<EntryCase> entryCases{{1, "0"},   {4, "AAAA"},  {5, "NNNN"}, {7, "000"},
                                        {13, "00"}, {18, "XXXX"}, {23, "000"}, {33, "AAAA"}};

TEST(LevelEntry, ShowsItsNumberAndFirstSymbolsAndReportsOneViewOnEveryEntry) {
    for (const EntryCase& c : entryCases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // A new driver for each case starts the view count at zero, which is what lets the entry
        // number serve as the expected count.
        PlayDriver driver;
        driver.launchOnLevel(c.level);
        const std::string view = "Level " + std::to_string(c.level);
        const int wheels = driver.levelOnScreen().wheelCount;

        // The launch supplies the first entry and startLevel at the end of each round supplies the
        // following one. The body therefore sees entries 1, 2 and 3 of the same running game.
        for (int entry = 1; entry <= 3; ++entry) {
            SCOPED_TRACE("entry " + std::to_string(entry));
            EXPECT_EQ(driver.text("levelNumber"), std::to_string(c.level));
            EXPECT_TRUE(driver.shown("levelNumber"));
            EXPECT_EQ(driver.state().currentLevel, c.level);
            EXPECT_TRUE(driver.state().levelChanged);
            EXPECT_EQ(driver.shownCode(), c.firstCode);
            // Counters are compared only where the alphabet is symbolic. Wheels are numbered from
            // 1, as in the control paths.
            if (isSymbolic(driver.levelOnScreen().alphabet)) {
                for (int w = 1; w <= wheels; ++w) EXPECT_EQ(driver.state().counter(w), 0) << "counter" << w;
            }
            EXPECT_EQ(viewsOf(driver, view), entry);

            // However often the level was entered, one press moves a wheel by one symbol.
            driver.tap(driver.wheelPath(1, "buttonNumber"));
            // The first wheel gets one press and the last gets two. With a single wheel both paths
            // name the same control, so it receives three presses.
            driver.tap(driver.wheelPath(wheels, "buttonNumber"));
            driver.tap(driver.wheelPath(wheels, "buttonNumber"));
            std::string expected(c.firstCode);
            const std::string_view symbols = symbolsOf(driver.levelOnScreen().alphabet);
            // The order of these two writes matters for a lock of one wheel, where both hit
            // position 0 and the second must win with symbol index 3. With four wheels the first
            // position gets index 1, the last gets index 2, and the middle ones keep the first
            // symbol.
            expected[0] = symbols[1];
            expected[static_cast<size_t>(wheels - 1)] = symbols[wheels == 1 ? 3 : 2];
            EXPECT_EQ(driver.shownCode(), expected);

            driver.frames(1);
            // The wheels are left turned on purpose of the next round: its check of the first code
            // passes only if entering the level resets them. The level number in the state drops
            // to 0 while the menu is up.
            driver.tap("buttonMenu");
            EXPECT_EQ(driver.state().currentLevel, 0);
            driver.startLevel(c.level);
            // A failed return ends the whole test here, because the next round would otherwise
            // read controls of the wrong screen.
            ASSERT_EQ(driver.screen(), "L" + std::to_string(c.level));
        }
    }
}

// Counting the views of both levels shows that the move reports level 10 once and does not report
// level 9 a second time.
TEST(LevelEntry, ARightCodeEntersTheNextLevelFreshWithItsOwnNumber) {
    PlayDriver driver;
    driver.launchOnLevel(9);
    driver.solveLevel();
    ASSERT_EQ(driver.screen(), "L10");
    EXPECT_EQ(driver.text("levelNumber"), "10");
    EXPECT_EQ(driver.state().currentLevel, 10);
    EXPECT_EQ(driver.shownCode(), "000");
    EXPECT_EQ(viewsOf(driver, "Level 10"), 1);
    EXPECT_EQ(viewsOf(driver, "Level 9"), 1);
}

// A lock control and the handler it must carry: the digits come from the picture, not the level number.
struct HandlerCase {
    int level;
    // The first part is the picture's name, which need not match the level: level 3 is played on
    // level6, while level 20 is played on level3.
    const char* path;
    const char* handler;
};

TEST(LockControls, CarryHandlersNamedAfterTheirPicture) {
    const std::vector<HandlerCase> cases{
        {1, "level1/buttonNumber", "buttonNumberClick"},
        {1, "level1/buttonNumberPrevious", "buttonNumberPreviousClick"},
        {1, "level1/buttonSend", "buttonSendClickLevel1"},
        {3, "level6/buttonSend", "buttonSendClickLevel6"},
        {4, "level83/buttonNumber1", "buttonNumberClick1Level83"},
        {4, "level83/buttonNumber4", "buttonNumberClick4Level83"},
        {4, "level83/buttonNumberPrevious4", "buttonNumberPreviousClick4Level83"},
        {13, "level68/buttonNumberPrevious2", "buttonNumberPreviousClick2Level68"},
        {19, "level104/buttonSend", "buttonSendClickLevel104"},
        {19, "level104/buttonNumber1", "buttonNumberClick1Level104"},
        {19, "level104/buttonNumberPrevious3", "buttonNumberPreviousClick3Level104"},
        {20, "level3/buttonNumber3", "buttonNumberClick3Level3"},
        {33, "level116/buttonSend", "buttonSendClickLevel116"},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.path);
        PlayDriver driver;
        driver.launchOnLevel(c.level);
        driver.tap("buttonMenu");
        driver.startLevel(c.level);  // a second entry attaches nothing new
        ASSERT_EQ(driver.screen(), "L" + std::to_string(c.level));
        const Control* control = driver.stage().find(c.path);
        // The checks below dereference the pointer, so a path that does not exist has to stop the
        // test first.
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->hasTapHandler(c.handler));
        // Together with the name check, a size of one proves that the expected handler is the sole
        // one. A second attachment on re-entry would make it two.
        EXPECT_EQ(control->tapHandlers().size(), 1u);
    }
}

// The absent name alone would also pass on a button with no handlers at all, so the second check
// confirms that the picture's handler is really there.
TEST(LockControls, TheSendButtonOfLevel19DoesNotCarryTheLevelNumber) {
    PlayDriver driver;
    driver.launchOnLevel(19);
    EXPECT_FALSE(driver.stage().at("level104/buttonSend").hasTapHandler("buttonSendClickLevel19"));
    EXPECT_TRUE(driver.stage().at("level104/buttonSend").hasTapHandler("buttonSendClickLevel104"));
}

TEST(LockControls, OnlyTheSingleWheelOfLevel1HasUnnumberedControls) {
    struct Lock {
        int level;
        const char* picture;
        // The expected count is written out here instead of being read from the level, so the
        // loops below test the stage against an independent number. The four cases cover locks of
        // one, two, three and four wheels.
        int wheels;
    };
    for (const Lock& lock :
         {Lock{1, "level1", 1}, Lock{13, "level68", 2}, Lock{2, "level2", 3}, Lock{5, "level4", 4}}) {
        SCOPED_TRACE(lock.picture);
        PlayDriver driver;
        driver.launchOnLevel(lock.level);
        const std::string picture = lock.picture;
        EXPECT_TRUE(driver.shown(picture));
        EXPECT_TRUE(driver.canTap(picture + "/buttonSend"));
        const bool single = lock.wheels == 1;
        for (const char* part : {"codeDecimal", "buttonNumber", "buttonNumberPrevious"}) {
            // The unnumbered part must exist exactly when the lock has one wheel; for larger locks
            // its presence is a failure.
            EXPECT_EQ(driver.stage().find(picture + "/" + part) != nullptr, single) << part;
            for (int w = 1; w <= 4; ++w) {
                const std::string numbered = picture + "/" + part + std::to_string(w);
                // The loop runs to 4 whatever the lock's size, so surplus wheels are caught too.
                // On level68 with two wheels, codeDecimal1 and codeDecimal2 must exist and
                // codeDecimal3 and codeDecimal4 must not.
                EXPECT_EQ(driver.stage().find(numbered) != nullptr, !single && w <= lock.wheels) << numbered;
            }
        }
        // These paths come from the driver, so the loop also checks that wheelPath finds the right
        // name for both the unnumbered and the numbered form.
        for (int w = 1; w <= lock.wheels; ++w) {
            EXPECT_TRUE(driver.canTap(driver.wheelPath(w, "buttonNumber")));
            EXPECT_TRUE(driver.canTap(driver.wheelPath(w, "buttonNumberPrevious")));
            EXPECT_TRUE(driver.shown(driver.wheelPath(w, "codeDecimal")));
        }
    }
}

TEST(RightCode, OnTheHighestLevelReachedSavesTheNextOneBeforeEnteringIt) {
    // 0 stands for a first run without saved progress, where the start button makes level 1 the highest.
    for (const int saved : {0, 5, 18, 32}) {
        SCOPED_TRACE("saved " + std::to_string(saved));
        PlayDriver driver;
        // A saved value of 0 gives level 1, while 5, 18 and 32 stand for themselves. The case 32
        // is the last one that can still save a higher level.
        const int level = std::max(saved, 1);
        // For 0 the store is left without any value, which is different from storing a zero.
        if (saved > 0) driver.saveProgress(saved);
        driver.launchToMenu();
        driver.tap("buttonStart");
        ASSERT_EQ(driver.screen(), "L" + std::to_string(level));

        driver.dial(driver.levelOnScreen().answer);
        // The mark follows the dialling, so the comparison covers nothing but the submission.
        const size_t mark = driver.platform().journal.mark();
        driver.submit();

        const std::string next = std::to_string(level + 1);
        // The whole sequence is compared, so an extra, missing or reordered effect fails. For a
        // saved 5 the write and flush of 6 must both precede the view of level 6.
        EXPECT_EQ(driver.platform().journal.since(mark),
                  (std::vector<std::string>{"sound WinSound", "feedback accepted " + std::to_string(level),
                                            "store write savedLevel " + next, "store flush",
                                            "analytics screenview Level " + next}));
        EXPECT_EQ(driver.screen(), "L" + next);
        EXPECT_EQ(driver.state().levelNumberReached, level + 1);
        EXPECT_EQ(driver.savedLevel(), level + 1);
    }
}

TEST(RightCode, BelowTheHighestLevelReachedMovesOnAndWritesNothing) {
    for (const int level : {4, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayDriver driver;
        // The second argument sets the highest level reached apart from the level being played.
        // Level 9 is the boundary case: its successor 10 equals the highest reached, and that must
        // not cause a write either.
        driver.launchOnLevel(level, 10);
        driver.dial(driver.levelOnScreen().answer);
        const size_t mark = driver.platform().journal.mark();
        driver.submit();

        EXPECT_EQ(driver.platform().journal.since(mark),
                  (std::vector<std::string>{"sound WinSound", "feedback accepted " + std::to_string(level),
                                            "analytics screenview Level " + std::to_string(level + 1)}));
        EXPECT_EQ(driver.screen(), "L" + std::to_string(level + 1));
        EXPECT_EQ(driver.state().levelNumberReached, 10);
        EXPECT_EQ(driver.savedLevel(), 10);
    }
}

TEST(RightCode, OnTheLastLevelLeadsToTheEndAndLeavesProgressAt33) {
    PlayDriver driver;
    driver.launchOnLevel(33);
    driver.dial(driver.levelOnScreen().answer);
    const size_t mark = driver.platform().journal.mark();
    driver.submit();

    // Only the first two effects are compared exactly, as the end screen may add its own. The loop
    // then rules out store activity of any kind, because there is no level 34 to save.
    const auto effects = driver.platform().journal.since(mark);
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0], "sound WinSound");
    EXPECT_EQ(effects[1], "feedback accepted 33");
    for (const auto& line : effects) EXPECT_FALSE(line.starts_with("store")) << line;
    EXPECT_EQ(driver.screen(), "TheEnd");
    EXPECT_EQ(driver.state().levelNumberReached, 33);
    EXPECT_EQ(driver.savedLevel(), 33);
}

TEST(RightCode, WithTheSoundSwitchedOffPlaysNoCueButStillSavesAndMovesOn) {
    PlayDriver driver;
    driver.saveProgress(6.0);
    driver.launchToMenu();
    // The switch is tapped before the start button, so the empty list of plays at the end covers
    // the start cue as well as the success cue.
    driver.tap("buttonSoundOn");
    driver.tap("buttonStart");
    ASSERT_FALSE(driver.state().soundOn);
    driver.solveLevel();
    EXPECT_TRUE(driver.platform().sound.plays().empty());
    EXPECT_EQ(driver.platform().feedback.events(), std::vector<std::string>{"accepted 6"})
        << "a player with sound off still sees the lock open";
    EXPECT_EQ(driver.screen(), "L7");
    EXPECT_EQ(driver.savedLevel(), 7);
}

TEST(RightCode, MovesOnWhenTheStoreCannotBeWritten) {
    PlayDriver driver;
    driver.launchOnLevel(12);
    // Writes begin to fail only after the launch has put 12 in the store. Memory then moves on to
    // 13 while the store still holds 12, and the two final checks pin that difference.
    driver.platform().store.failWrites = true;
    driver.solveLevel();
    EXPECT_EQ(driver.screen(), "L13");
    EXPECT_EQ(driver.state().levelNumberReached, 13);
    EXPECT_EQ(driver.savedLevel(), 12);
}

TEST(WrongCode, ACodeOffByOneWheelTurnsEveryWheelBackAndKeepsTheLevel) {
    for (const int level : {1, 2, 4, 5, 8, 18, 33}) {
        PlayDriver driver;
        driver.launchOnLevel(level);
        const LevelSpec& row = driver.levelOnScreen();
        // Taken before any dialling, this is the code that each refusal has to bring back.
        const std::string firstCode = driver.shownCode();
        // Every wheel takes its turn at being the wrong one. A comparison that skipped a wheel
        // would accept one of these codes and change the screen.
        for (int wrongWheel = 1; wrongWheel <= row.wheelCount; ++wrongWheel) {
            SCOPED_TRACE("level " + std::to_string(level) + ", wrong wheel " + std::to_string(wrongWheel));
            driver.dial(driver.wrongCode(wrongWheel));
            const size_t mark = driver.platform().journal.mark();
            driver.submit();

            EXPECT_EQ(
                driver.platform().journal.since(mark),
                (std::vector<std::string>{"sound ErrorSound", "feedback refused " + std::to_string(level)}));
            EXPECT_EQ(driver.screen(), "L" + std::to_string(level));
            EXPECT_EQ(driver.state().currentLevel, level);
            EXPECT_EQ(driver.shownCode(), firstCode);
            // The shown text and the counter are separate, so both have to return to the start.
            if (isSymbolic(row.alphabet)) {
                for (int w = 1; w <= row.wheelCount; ++w)
                    EXPECT_EQ(driver.state().counter(w), 0) << "counter" << w;
            }
            EXPECT_EQ(driver.state().levelNumberReached, level);
            EXPECT_EQ(driver.savedLevel(), level);
        }
        // Attempts are not limited: the right code still opens the lock.
        driver.solveLevel();
        // The check is for leaving the level rather than for a particular successor, since level
        // 33 leads to the end screen and not to another level.
        EXPECT_NE(driver.screen(), "L" + std::to_string(level));
    }
}

TEST(WrongCode, WithTheSoundSwitchedOffPlaysNothingAndStillTurnsTheWheelsBack) {
    PlayDriver driver;
    driver.saveProgress(18.0);
    driver.launchToMenu();
    driver.tap("buttonSoundOn");
    driver.tap("buttonStart");
    // Level 18 has four wheels, so the error sits on the last one.
    driver.dial(driver.wrongCode(4));
    driver.submit();
    EXPECT_TRUE(driver.platform().sound.plays().empty());
    EXPECT_EQ(driver.platform().feedback.events(), std::vector<std::string>{"refused 18"})
        << "a player with sound off still sees the lock shake";
    EXPECT_EQ(driver.shownCode(), "XXXX");
    EXPECT_EQ(driver.screen(), "L18");
}

TEST(CodeFeedback, OnlyASubmittedCodeIsAnsweredAndEachAnswerOnce) {
    PlayDriver driver;
    driver.launchOnLevel(9);
    driver.dial(driver.wrongCode(2));  // turning wheels is no answer
    EXPECT_TRUE(driver.platform().feedback.events().empty());
    driver.submit();
    // The first refusal has turned the wheels back, so this second press submits the entry code.
    // It is refused as well and must give an answer of its own.
    driver.submit();
    driver.solveLevel();
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.platform().feedback.events(),
              (std::vector<std::string>{"refused 9", "refused 9", "accepted 9"}));
}

TEST(WrongCode, OnALetterLevelTheFirstForwardPressThenShowsB) {
    for (const int level : {4, 16, 33}) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayDriver driver;
        driver.launchOnLevel(level);
        const LevelSpec& row = driver.levelOnScreen();
        driver.dial(driver.wrongCode());
        driver.submit();
        for (int w = 1; w <= row.wheelCount; ++w) {
            // If a refusal reset only the text and not the counter, this press would continue from
            // the old position and show some letter other than B.
            driver.tap(driver.wheelPath(w, "buttonNumber"));
            EXPECT_EQ(driver.text(driver.wheelPath(w, "codeDecimal")), "B") << "wheel " << w;
            EXPECT_EQ(driver.state().counter(w), 1) << "counter" << w;
        }
    }
}

// The sweep also guards the level data: an answer made up of first symbols only would let a bare
// press of the send button open that level.
TEST(WrongCode, SubmittingRightAfterEntryIsWrongOnEveryLevel) {
    for (int level = 1; level <= levelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayDriver driver;
        driver.launchOnLevel(level);
        const std::string firstCode = driver.shownCode();
        const size_t mark = driver.platform().journal.mark();
        driver.submit();
        EXPECT_EQ(
            driver.platform().journal.since(mark),
            (std::vector<std::string>{"sound ErrorSound", "feedback refused " + std::to_string(level)}));
        EXPECT_EQ(driver.screen(), "L" + std::to_string(level));
        EXPECT_EQ(driver.shownCode(), firstCode);
    }
}

}  // namespace
}  // namespace pictolock::headless
