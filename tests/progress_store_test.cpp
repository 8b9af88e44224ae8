// Saved progress: read on every menu entry, written and flushed the moment it rises, kept across runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Progress exists twice, as the level reached in memory and as a value in the store, and these
// tests check how the two meet. A value goes in through saveProgress, the menu reads it on each
// entry, and a right code on the highest level raises the number in memory and writes it back. An
// unusable or unreadable value leaves the number in memory as it was. Journal lines show when the
// store is opened, written and flushed, while the durable value shows what a later run would find.
const std::string storeName = "savedLevelSharedObject";
const std::string savedKey = "savedLevel";

// The longer prefix leaves out the open and flush lines, so an empty result means no write even
// though the menu has opened the store.
std::vector<std::string> storeWrites(PlayDriver& driver) {
    return driver.platform().journal.linesStartingWith("store write");
}

TEST(SavedProgress, MenuTakesOnlyAWholeLevelNumberFromTheStore) {
    struct Stored {
        const char* what;
        // Without a value nothing is put in the store at all. That is a different case from a
        // stored 0.0, although both end with the same selector.
        std::optional<MemoryStore::Value> value;
        const char* selector;
        // A rejected value leaves this at 0 while the selector still shows 1. Checking both tells
        // a rejected value from a valid stored 1, which gives 1 in each.
        int reached;
    };
    const Stored cases[] = {
        {"nothing", std::nullopt, "1", 0},
        {"0", 0.0, "1", 0},
        {"7", 7.0, "7", 7},
        {"1", 1.0, "1", 1},
        {"33", 33.0, "33", 33},
        {"34, past the last level", 34.0, "1", 0},
        {"-3", -3.0, "1", 0},
        {"2.5", 2.5, "1", 0},
        {"1e9", 1e9, "1", 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "1", 0},
        {"infinity", std::numeric_limits<double>::infinity(), "1", 0},
        {"the text \"7\"", std::string("7"), "1", 0},
    };
    for (const Stored& stored : cases) {
        SCOPED_TRACE(stored.what);
        PlayDriver driver;
        if (stored.value) driver.saveProgress(*stored.value);
        driver.launchToMenu();
        EXPECT_EQ(driver.text("levelMenuText"), stored.selector);
        EXPECT_EQ(driver.state().levelNumberReached, stored.reached);
        EXPECT_EQ(driver.platform().journal.linesStartingWith("store open"),
                  std::vector<std::string>{"store open savedLevelSharedObject"});
        EXPECT_TRUE(storeWrites(driver).empty()) << "reading never repairs the store";
        // A rejected value has to stay where it is: the store holds something after the menu entry
        // exactly when it did before.
        EXPECT_EQ(driver.platform().store.durable(storeName, savedKey).has_value(), stored.value.has_value());
    }
}

TEST(SavedProgress, EveryMenuEntryReadsTheStoreAgain) {
    PlayDriver driver;
    driver.saveProgress(4.0);
    driver.launchToMenu();
    EXPECT_EQ(driver.text("levelMenuText"), "4");

    driver.tap("buttonStart");
    // The running level does not notice this change; the value counts only once the menu is
    // entered again.
    driver.saveProgress(9.0);  // the device's storage now holds another value
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.text("levelMenuText"), "9");
    EXPECT_EQ(driver.state().levelNumberReached, 9);

    driver.tap("buttonStart");
    // Text instead of a number is the unusable value here. Unlike at a first launch, there is
    // already a 9 in memory to fall back on.
    driver.saveProgress(std::string("garbage"));
    driver.tap("buttonMenu");
    EXPECT_EQ(driver.text("levelMenuText"), "9") << "a bad value keeps the progress in memory";
    EXPECT_EQ(driver.state().levelNumberReached, 9);

    // The launch and the two returns make three openings, one for each menu entry.
    EXPECT_EQ(driver.platform().journal.linesStartingWith("store open").size(), 3u);
}

TEST(SavedProgress, RisingProgressIsWrittenAndFlushedBeforeTheNextLevelOpens) {
    PlayDriver driver;
    // Level and highest level reached are both 5, the condition under which a right code raises
    // the progress.
    driver.launchOnLevel(5, 5);
    driver.frames(1);
    const std::size_t mark = driver.platform().journal.mark();
    driver.solveLevel();
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"sound WinSound", "feedback accepted 5", "store write savedLevel 6",
                                        "store flush", "analytics screenview Level 6"}));
    EXPECT_EQ(driver.savedLevel(), 6.0);
    EXPECT_EQ(driver.state().levelNumberReached, 6);
    EXPECT_EQ(driver.screen(), "L6");
}

TEST(SavedProgress, StartButtonsOneIsNeverWrittenButTheFirstRightCodeWritesTwo) {
    PlayDriver driver;
    driver.launchToMenu();
    driver.tap("buttonStart");
    // The 1 exists in memory only, as the two checks below confirm. The first value ever written
    // is therefore 2.
    EXPECT_EQ(driver.state().levelNumberReached, 1);
    EXPECT_TRUE(storeWrites(driver).empty());
    EXPECT_FALSE(driver.platform().store.durable(storeName, savedKey).has_value());

    const std::size_t mark = driver.platform().journal.mark();
    driver.solveLevel();
    EXPECT_EQ(driver.platform().journal.since(mark),
              (std::vector<std::string>{"sound WinSound", "feedback accepted 1", "store write savedLevel 2",
                                        "store flush", "analytics screenview Level 2"}));
    EXPECT_EQ(driver.savedLevel(), 2.0);
}

TEST(SavedProgress, SolvingLevelsBelowTheProgressWritesNothing) {
    PlayDriver driver;
    driver.launchOnLevel(3, 6);
    driver.frames(1);
    // The game moves from 3 to 6 during this loop, since each solved level opens the next. Even
    // solving level 5 writes nothing, because its successor 6 has already been reached.
    for (int level = 3; level <= 5; ++level) {
        driver.solveLevel();
        EXPECT_EQ(driver.state().levelNumberReached, 6) << "after level " << level;
    }
    EXPECT_TRUE(storeWrites(driver).empty());
    EXPECT_EQ(driver.savedLevel(), 6.0);

    driver.solveLevel();  // level 6 is the highest reached: now the progress rises
    EXPECT_EQ(storeWrites(driver), std::vector<std::string>{"store write savedLevel 7"});
    EXPECT_EQ(driver.savedLevel(), 7.0);
}

TEST(SavedProgress, LevelThirtyTwoSavesThirtyThreeAndTheLastLevelSavesNothing) {
    PlayDriver driver;
    driver.launchOnLevel(32, 32);
    driver.frames(1);
    driver.solveLevel();
    // The write of 33 is the last possible one. The mark below separates it from what solving
    // level 33 causes.
    EXPECT_EQ(storeWrites(driver), std::vector<std::string>{"store write savedLevel 33"});

    const std::size_t mark = driver.platform().journal.mark();
    driver.solveLevel();
    EXPECT_EQ(driver.screen(), "TheEnd");
    // The prefix covers openings and flushes too, so the last level must not touch the store in
    // any way.
    for (const std::string& line : driver.platform().journal.since(mark))
        EXPECT_FALSE(line.starts_with("store")) << line;
    EXPECT_EQ(driver.savedLevel(), 33.0);
    EXPECT_EQ(driver.state().levelNumberReached, 33);
}

TEST(SavedProgress, FailingStoreNeverStopsPlay) {
    struct Failure {
        const char* what;
        bool open, reads, writes;
        const char* selectorAtLaunch;
        // With a store that cannot be opened or read, solving level 1 leaves 2 in memory and the
        // menu keeps it. With failing writes, memory rises to 8, but the menu reads the old 7 and
        // falls back to it.
        const char* selectorAfterReturn;
    };
    // The store holds 7 before launch. A store that cannot be opened or read counts as no progress; one
    // that cannot be written keeps the raised progress in memory until the menu reads the store again.
    const Failure failures[] = {
        {"cannot be opened", true, false, false, "1", "2"},
        {"cannot be read", false, true, false, "1", "2"},
        {"cannot be written", false, false, true, "7", "7"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        PlayDriver driver;
        driver.saveProgress(7.0);
        MemoryStore& store = driver.platform().store;
        // The failures are switched on after the 7 was saved and before the menu first reads, so
        // the launch already meets them.
        store.failOpen = failure.open;
        store.failReads = failure.reads;
        store.failWrites = failure.writes;

        driver.launchToMenu();
        EXPECT_EQ(driver.text("levelMenuText"), failure.selectorAtLaunch);
        // The selector's text doubles as the expected level, because the start button opens what
        // the selector shows.
        const int startLevel = std::stoi(failure.selectorAtLaunch);
        driver.tap("buttonStart");
        ASSERT_EQ(driver.screen(), "L" + std::to_string(startLevel));
        driver.solveLevel();
        EXPECT_EQ(driver.screen(), "L" + std::to_string(startLevel + 1));
        EXPECT_EQ(driver.state().levelNumberReached, startLevel + 1);
        // One cue belongs to the start button and one to the right code; a failing store must not
        // suppress either.
        EXPECT_EQ(driver.platform().sound.playedAssets(), (std::vector<std::string>{"WinSound", "WinSound"}));

        driver.frames(1);
        driver.tap("buttonMenu");
        EXPECT_EQ(driver.screen(), "Menu");
        EXPECT_EQ(driver.text("levelMenuText"), failure.selectorAfterReturn);
        driver.tap("buttonStart");
        EXPECT_EQ(driver.screen(), std::string("L") + failure.selectorAfterReturn);
    }
}

TEST(SavedProgress, WhatReachedStorageIsThereWhenTheGameStartsAgain) {
    struct Run {
        const char* what;
        int levelsSolved;
        const char* selectorNextRun;
        int reachedNextRun;
    };
    const Run runs[] = {
        {"started level 1 and left it unsolved", 0, "1", 0},
        {"solved levels 1 to 3", 3, "4", 4},
        {"solved levels 1 to 10", 10, "11", 11},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        // Stays empty if the first run never wrote, as when level 1 is started but not solved.
        std::optional<MemoryStore::Value> persisted;
        {
            // The inner scope ends the first game before the next begins, so the copied value is
            // all that passes between them.
            PlayDriver firstRun;
            firstRun.launchToMenu();
            firstRun.tap("buttonStart");
            for (int level = 1; level <= run.levelsSolved; ++level) firstRun.solveLevel();
            firstRun.tap("buttonMenu");
            firstRun.tap("buttonExit");
            persisted = firstRun.platform().store.durable(storeName, savedKey);
        }
        PlayDriver nextRun;
        // An empty value is passed on as an untouched store. The next run then shows 1 with 0
        // reached, just like a first launch.
        if (persisted) nextRun.saveProgress(*persisted);
        nextRun.launchToMenu();
        EXPECT_EQ(nextRun.text("levelMenuText"), run.selectorNextRun);
        EXPECT_EQ(nextRun.state().levelNumberReached, run.reachedNextRun);
        nextRun.tap("buttonStart");
        // After three solved levels the selector shows 4 and the start button must open level 4,
        // which proves that the restored value is used for play and not just displayed.
        EXPECT_EQ(nextRun.screen(), std::string("L") + run.selectorNextRun);
    }
}

}  // namespace
}  // namespace pictolock::headless
