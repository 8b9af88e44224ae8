// The table of 33 levels: lookups by number and label, play order, pictures, alphabets and wheel counts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless/play_driver.h"
#include "levels/level_catalogue.h"

namespace pictolock {
namespace {

// Checks the level table from several sides: lookup by number and by label, the chain of next
// labels, and each row's picture, alphabet, wheel count and answer length. Most tests read a
// LevelCatalogue directly; the last one starts every level through PlayDriver, to show that the
// screens agree with the rows. The expected tables are written out by hand in play order, so a
// level that is added, moved or given another lock must be changed in each of them, in the totals
// and in the string of first symbols.
TEST(LevelLookup, FindsLevelsWhosePictureCarriesAnotherNumber) {
    const LevelCatalogue catalogue;
    // The samples mix levels whose picture has the same number (1, 2) with ones where it differs,
    // such as 4 with level83, so a key built from the level number would fail.
    const std::vector<std::pair<int, const char*>> byNumber{{1, "level1"},   {2, "level2"}, {3, "level6"},
                                                            {4, "level83"},  {5, "level4"}, {9, "level5"},
                                                            {33, "level116"}};
    for (const auto& [number, picture] : byNumber) {
        SCOPED_TRACE(number);
        const LevelSpec* row = catalogue.levelByNumber(number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->number, number);
        EXPECT_EQ(row->label, "L" + std::to_string(number));
        EXPECT_EQ(row->pictureKey, picture);
    }
    const std::vector<std::pair<const char*, const char*>> byLabel{
        {"L20", "level3"}, {"L1", "level1"}, {"L19", "level104"}, {"L33", "level116"}};
    for (const auto& [label, picture] : byLabel) {
        SCOPED_TRACE(label);
        const LevelSpec* row = catalogue.levelByLabel(label);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->label, label);
        EXPECT_EQ(row->pictureKey, picture);
        // Compares addresses: both lookups must lead to the same row of the table, not to equal
        // copies.
        EXPECT_EQ(row, catalogue.levelByNumber(row->number));
    }
}

// A failed lookup returns null and never the nearest level. The numbers go just past both ends of
// 1 to 33 and far beyond.
TEST(LevelLookup, FindsNothingForNumbersAndLabelsThatNameNoLevel) {
    const LevelCatalogue catalogue;
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1 and wrongly find level 1, so
    // the lookup has to compare the full width.
    for (const long long number : {0LL, 34LL, -1LL, -33LL, 100LL, 4294967297LL}) {
        EXPECT_EQ(catalogue.levelByNumber(number), nullptr) << number;
    }
    // Labels must match exactly. Reading the digits after the L as a number would let through
    // forms such as L01, L+1 or a trailing space.
    for (const char* label : {"L0", "L34", "L01", "L001", "Name", "Menu", "TheEnd", "Loading", "", "L", "l1",
                              "L1 ", " L1", "L+1", "L-1", "1", "Level 1", "L1\n"}) {
        EXPECT_EQ(catalogue.levelByLabel(label), nullptr) << '"' << label << '"';
    }
}

// Follows the next labels alone, so a skipped, repeated or misdirected level shows up in the
// visited list.
TEST(PlayOrder, FollowingNextFromL1VisitsEveryLevelOnceAndEndsAtTheEnd) {
    const LevelCatalogue catalogue;
    std::vector<int> visited;
    std::string label = "L1";
    // The loop stops at the first label that names no level, whichever it is; the check after the
    // loop makes sure that it was TheEnd.
    while (const LevelSpec* row = catalogue.levelByLabel(label)) {
        // Without a bound, a next label pointing backwards would keep the loop going for ever. 40
        // leaves room above the 33 levels, so a correct table never meets it.
        ASSERT_LE(visited.size(), 40u) << "the levels lead round in a circle";
        visited.push_back(row->number);
        label = std::string(row->next);
    }
    EXPECT_EQ(label, "TheEnd");
    std::vector<int> inOrder;
    for (int n = 1; n <= 33; ++n) inOrder.push_back(n);
    EXPECT_EQ(visited, inOrder);

    // Walking the table gives the same order.
    std::vector<int> walked;
    for (const LevelSpec& row : catalogue.rows()) walked.push_back(row.number);
    EXPECT_EQ(walked, inOrder);
}

// Level 33 is the one row with savesProgress false; it is also the row whose next is a screen that
// is not a level.
TEST(PlayOrder, OnlyTheLastLevelLeavesProgressAlone) {
    const LevelCatalogue catalogue;
    for (const LevelSpec& row : catalogue.rows()) {
        EXPECT_EQ(row.savesProgress, row.number != 33) << row.label;
    }
    EXPECT_EQ(catalogue.levelByNumber(32)->next, "L33");
    EXPECT_EQ(catalogue.levelByNumber(33)->next, "TheEnd");
}

// Every level's picture and lock, in play order.
TEST(LevelTable, EveryLevelHasItsPictureAlphabetAndWheelCount) {
    using enum WheelAlphabet;
    struct Row {
        const char* picture;
        WheelAlphabet alphabet;
        int wheels;
    };
    const std::vector<Row> expected{
        {"level1", Digits, 1},    {"level2", Digits, 3},         {"level6", Digits, 3},
        {"level83", Letters, 4},  {"level4", CompassLetters, 4}, {"level10", Letters, 3},
        {"level11", Digits, 3},   {"level15", Digits, 4},        {"level5", Letters, 4},
        {"level13", Digits, 3},   {"level78", Letters, 4},       {"level66", Letters, 3},
        {"level68", Digits, 2},   {"level105", Letters, 3},      {"level57", Digits, 3},
        {"level52", Letters, 2},  {"level85", Digits, 3},        {"level30", CrossLetters, 4},
        {"level104", Letters, 4}, {"level3", Digits, 3},         {"level95", Letters, 3},
        {"level7", Digits, 4},    {"level35", Digits, 3},        {"level103", Letters, 4},
        {"level80", Letters, 3},  {"level110", Digits, 4},       {"level8", Digits, 3},
        {"level109", Letters, 2}, {"level100", Letters, 3},      {"level38", Letters, 4},
        {"level113", Digits, 4},  {"level115", Letters, 4},      {"level116", Letters, 4},
    };
    const LevelCatalogue catalogue;
    // Fatal, because the loop below uses one index for both tables and would run past the end of a
    // shorter catalogue.
    ASSERT_EQ(catalogue.rows().size(), expected.size());
    std::set<std::string_view> pictures;
    for (size_t i = 0; i < expected.size(); ++i) {
        const LevelSpec& row = catalogue.rows()[i];
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.pictureKey, expected[i].picture);
        EXPECT_EQ(row.alphabet, expected[i].alphabet);
        EXPECT_EQ(row.wheelCount, expected[i].wheels);
        // The answer needs one symbol for each wheel, so a change of wheelCount calls for a change
        // of answer too.
        EXPECT_EQ(row.answer.size(), static_cast<size_t>(row.wheelCount));
        pictures.insert(row.pictureKey);
    }
    // The set drops duplicates, so a total of 33 means that no two levels share a picture.
    EXPECT_EQ(pictures.size(), 33u);
}

// Counts the same table in another way, so that an error copied into both the catalogue and the
// row list above can still be noticed.
TEST(LevelTable, CountsLevelsByAlphabetAndNumberOfWheels) {
    using enum WheelAlphabet;
    // For each alphabet: levels with 1, 2, 3 and 4 wheels.
    const std::map<WheelAlphabet, std::vector<int>> expected{{Digits, {1, 1, 9, 4}},
                                                             {Letters, {0, 2, 6, 8}},
                                                             {CompassLetters, {0, 0, 0, 1}},
                                                             {CrossLetters, {0, 0, 0, 1}}};
    std::map<WheelAlphabet, std::vector<int>> counted;
    // Each alphabet gets its four zeros first: the increment below needs the places to exist, and
    // the comparison needs zeros where no level was counted.
    for (const auto& [alphabet, counts] : expected) counted[alphabet] = std::vector<int>(4, 0);
    int wheels = 0;
    int symbolicLevels = 0;
    for (const LevelSpec& row : LevelCatalogue{}.rows()) {
        // The bounds are fatal because the wheel count becomes an index: 1 to 4 wheels go to
        // places 0 to 3.
        ASSERT_GE(row.wheelCount, 1);
        ASSERT_LE(row.wheelCount, 4);
        ++counted[row.alphabet][static_cast<size_t>(row.wheelCount - 1)];
        wheels += row.wheelCount;
        if (row.alphabet != Digits) ++symbolicLevels;
    }
    EXPECT_EQ(counted, expected);
    // From the counts above: digits 1 + 2 + 27 + 16 = 46, letters 4 + 18 + 32 = 54, and 4 each for
    // compass and cross, 108 in all.
    EXPECT_EQ(wheels, 108);
    // Every alphabet but Digits counts as symbolic: 16 letter levels, one compass and one cross.
    EXPECT_EQ(symbolicLevels, 18);
}

// Collects the labels over the whole table before comparing, so a second compass or cross lock
// fails as well as a missing one.
TEST(LevelTable, OnlyL5IsACompassLockAndOnlyL18ACrossLock) {
    std::set<std::string_view> compass, cross;
    for (const LevelSpec& row : LevelCatalogue{}.rows()) {
        if (row.alphabet == WheelAlphabet::CompassLetters) compass.insert(row.label);
        if (row.alphabet == WheelAlphabet::CrossLetters) cross.insert(row.label);
    }
    EXPECT_EQ(compass, std::set<std::string_view>{"L5"});
    EXPECT_EQ(cross, std::set<std::string_view>{"L18"});
}

// Goes through saved progress, the menu and the start button for each level, so it covers the way
// from a table row to the wheels on the screen.
TEST(LevelTable, EveryLevelScreenOpensWithItsWheelsOnTheFirstSymbol) {
    // The first symbol of each level's wheels, in play order: "0" digits, "A" letters, "N" compass, "X"
    // cross.
    const std::string firstSymbols = "000ANA00A0AA0A0A0XA0A00AA00AAA0AA";
    ASSERT_EQ(firstSymbols.size(), 33u);
    for (int level = 1; level <= levelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // A new driver for each level, so that neither progress nor dialled wheels carry over from
        // the level before.
        headless::PlayDriver driver;
        // Saved before the launch, so that the start button leads straight to this level.
        driver.saveProgress(level);
        driver.launchToMenu();
        driver.tap("buttonStart");
        ASSERT_EQ(driver.screen(), "L" + std::to_string(level));
        const LevelSpec& row = driver.levelOnScreen();
        EXPECT_TRUE(driver.shown(std::string(row.pictureKey)));
        // Repeats the level's first symbol once per wheel: level 2 must show 000 and level 4 AAAA.
        // The wheel count comes from the row, so this also checks that the screen has as many
        // wheels as the table says.
        EXPECT_EQ(driver.shownCode(), std::string(static_cast<size_t>(row.wheelCount),
                                                  firstSymbols[static_cast<size_t>(level - 1)]));
    }
}

}  // namespace
}  // namespace pictolock
