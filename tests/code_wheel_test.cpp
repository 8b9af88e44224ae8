// The lock's wheels on real levels: each alphabet's cycle, the wrap at both ends, counters and bufferText.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// Back to the menu by its button and into level `number`.
void switchToLevel(PlayDriver& driver, int number) {
    driver.tap("buttonMenu");
    driver.startLevel(number);
    ASSERT_EQ(driver.screen(), "L" + std::to_string(number));
}

std::string shown(const PlayDriver& driver, int wheel) {
    return driver.text(driver.wheelPath(wheel, "codeDecimal"));
}

// One level of each alphabet, with the alphabet's symbols from index 0.
struct WheelCase {
    const char* name;
    int level;
    int wheels;
    std::string cycle;
    bool symbolic;
};

// Names the case in test listings: "level 8, 4 wheels of 0123456789".
void PrintTo(const WheelCase& c, std::ostream* out) {
    *out << "level " << c.level << ", " << c.wheels << (c.wheels == 1 ? " wheel" : " wheels") << " of "
         << c.cycle;
}

const std::vector<WheelCase> wheelCases{
    {"DigitsOnTheSingleWheelOfLevel1", 1, 1, "0123456789", false},
    {"DigitsOnLevel8", 8, 4, "0123456789", false},
    {"LettersOnLevel4", 4, 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
    {"CompassLettersOnLevel5", 5, 4, "NEWS", true},
    {"CrossLettersOnLevel18", 18, 4, "XTNE", true},
};

class EveryAlphabet : public ::testing::TestWithParam<WheelCase> {
protected:
    void SetUp() override {
        driver.launchOnLevel(GetParam().level);
        ASSERT_EQ(driver.levelOnScreen().wheelCount, GetParam().wheels);
    }

    std::string symbolAt(int index) const {
        return std::string(1, GetParam().cycle[static_cast<size_t>(index)]);
    }
    int size() const { return static_cast<int>(GetParam().cycle.size()); }

    // The wheel shows the symbol at `index` and, on a symbolic level, its counter holds that index.
    void expectWheelAt(int wheel, int index) {
        EXPECT_EQ(shown(driver, wheel), symbolAt(index)) << "wheel " << wheel;
        if (GetParam().symbolic) {
            EXPECT_EQ(driver.state().counter(wheel), index) << "wheel " << wheel;
            EXPECT_EQ(driver.game().bufferText(), symbolAt(index));
        }
    }

    PlayDriver driver;
};

TEST_P(EveryAlphabet, ForwardPressesWalkTheAlphabetAndWrapToTheFirstSymbol) {
    for (int wheel = 1; wheel <= GetParam().wheels; ++wheel) {
        SCOPED_TRACE("wheel " + std::to_string(wheel));
        EXPECT_EQ(shown(driver, wheel), symbolAt(0));
        for (int press = 1; press <= size(); ++press) {
            driver.tap(driver.wheelPath(wheel, "buttonNumber"));
            expectWheelAt(wheel, press % size());
        }
    }
}

TEST_P(EveryAlphabet, BackPressesWalkTheAlphabetBackwardsFromTheLastSymbol) {
    for (int wheel = 1; wheel <= GetParam().wheels; ++wheel) {
        SCOPED_TRACE("wheel " + std::to_string(wheel));
        for (int press = 1; press <= size(); ++press) {
            driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
            expectWheelAt(wheel, size() - press);
        }
    }
}

TEST_P(EveryAlphabet, OneBackPressRightAfterEntryShowsTheLastSymbol) {
    driver.tap(driver.wheelPath(1, "buttonNumberPrevious"));
    expectWheelAt(1, size() - 1);
}

TEST_P(EveryAlphabet, AForwardPressUndoneByABackPressRestoresSymbolAndCounterAlsoAcrossTheWrap) {
    const int wheel = GetParam().wheels;  // the last wheel, so that counter4 is used on four-wheel locks
    for (int index = 0; index < size(); ++index) {
        SCOPED_TRACE("from index " + std::to_string(index));
        driver.tap(driver.wheelPath(wheel, "buttonNumber"));
        driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
        expectWheelAt(wheel, index);
        driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
        driver.tap(driver.wheelPath(wheel, "buttonNumber"));
        expectWheelAt(wheel, index);
        driver.tap(driver.wheelPath(wheel, "buttonNumber"));
    }
    // From the last symbol: forward shows the first, back the last again.
    driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
    driver.tap(driver.wheelPath(wheel, "buttonNumber"));
    expectWheelAt(wheel, 0);
    driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
    expectWheelAt(wheel, size() - 1);
}

// The locks with more than one wheel.
class EveryMultiWheelLock : public EveryAlphabet {};

TEST_P(EveryMultiWheelLock, PressesOnOneWheelLeaveTheOtherWheelsAndCountersAlone) {
    for (int wheel = 1; wheel <= GetParam().wheels; ++wheel) {
        SCOPED_TRACE("pressing wheel " + std::to_string(wheel));
        // The pressed wheel ends `wheel` steps forward from the first symbol, after a back press on the way.
        driver.tapTimes(driver.wheelPath(wheel, "buttonNumber"), wheel + 1);
        driver.tap(driver.wheelPath(wheel, "buttonNumberPrevious"));
        for (int other = 1; other <= GetParam().wheels; ++other) {
            const int expected = other <= wheel ? other % size() : 0;
            EXPECT_EQ(shown(driver, other), symbolAt(expected)) << "wheel " << other;
            if (GetParam().symbolic) {
                EXPECT_EQ(driver.state().counter(other), expected) << "wheel " << other;
            }
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<WheelCase>& info) {
    return info.param.name;
}

std::vector<WheelCase> multiWheelCases() {
    std::vector<WheelCase> cases;
    for (const WheelCase& c : wheelCases) {
        if (c.wheels > 1) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Wheels, EveryAlphabet, ::testing::ValuesIn(wheelCases), caseName);
INSTANTIATE_TEST_SUITE_P(Wheels, EveryMultiWheelLock, ::testing::ValuesIn(multiWheelCases()), caseName);

TEST(SymbolicCounters, HoldNoValueUntilTheFirstSymbolicLevelIsEntered) {
    PlayDriver driver;
    driver.launchOnLevel(3, 4);  // a decimal level
    driver.dial("123");
    for (int w = 1; w <= 4; ++w) EXPECT_FALSE(driver.state().counter(w).has_value()) << "counter" << w;
    EXPECT_EQ(driver.game().bufferText(), "");

    switchToLevel(driver, 4);  // four letter wheels
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(driver.state().counter(w), 0) << "counter" << w;
    EXPECT_EQ(driver.game().bufferText(), "");  // written by the first step, not by the entry
}

TEST(SymbolicCounters, ALevelEnteredAfterAnotherStartsEveryWheelAtIndexZero) {
    PlayDriver driver;
    driver.launchOnLevel(5);
    switchToLevel(driver, 4);
    driver.dial("TZAY");  // letter wheels left at counters 19, 25, 0 and 24
    ASSERT_EQ(driver.state().counter(1), 19);

    switchToLevel(driver, 5);
    EXPECT_EQ(driver.shownCode(), "NNNN");
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(driver.state().counter(w), 0) << "counter" << w;
    driver.tap(driver.wheelPath(1, "buttonNumber"));
    driver.tap(driver.wheelPath(2, "buttonNumber"));
    driver.tap(driver.wheelPath(4, "buttonNumberPrevious"));
    EXPECT_EQ(driver.shownCode(), "EENS");
}

TEST(SymbolicCounters, ARightCodeLeavesTheCountersForTheNextSymbolicLevelToReset) {
    PlayDriver driver;
    driver.launchOnLevel(4);
    driver.solveLevel();  // straight on to the compass level
    ASSERT_EQ(driver.screen(), "L5");
    EXPECT_EQ(driver.shownCode(), "NNNN");
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(driver.state().counter(w), 0) << "counter" << w;
    driver.tap(driver.wheelPath(3, "buttonNumber"));
    EXPECT_EQ(driver.shownCode(), "NNEN");
}

TEST(SymbolicCounters, ADecimalLevelNeitherReadsNorWritesThem) {
    PlayDriver driver;
    driver.launchOnLevel(6);  // three letter wheels
    driver.dial("CQZ");
    switchToLevel(driver, 3);  // three decimal wheels
    const GameState before = driver.state();
    const std::string bufferBefore = driver.game().bufferText();

    driver.tapTimes(driver.wheelPath(1, "buttonNumber"), 3);
    driver.tap(driver.wheelPath(2, "buttonNumberPrevious"));
    driver.dial(driver.wrongCode());
    driver.submit();  // a wrong code turns the decimal wheels back, and only them
    ASSERT_EQ(driver.shownCode(), "000");
    driver.dial("450");

    for (int w = 1; w <= 4; ++w) EXPECT_EQ(driver.state().counter(w), before.counter(w)) << "counter" << w;
    EXPECT_EQ(driver.state().counter(1), 2);
    EXPECT_EQ(driver.game().bufferText(), bufferBefore);
    EXPECT_EQ(bufferBefore, "Z");
}

}  // namespace
}  // namespace pictolock::headless
