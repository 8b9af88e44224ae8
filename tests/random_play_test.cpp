// Long runs of random taps, frames and advertisement answers that must never break the game's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "headless/random_player.h"

namespace pictolock::headless {
namespace {

TEST(RandomPlay, NoSequenceOfTapsBreaksTheRules) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        PlayDriver driver;
        driver.saveProgress(2 + seed % (levelCount - 1));
        driver.launchToMenu();
        for (int step = 0; step < 300; ++step) {
            const auto roll = static_cast<std::uint32_t>(random());
            playRandomStep(driver, roll, static_cast<std::uint32_t>(random()));
            const std::string broken = brokenRule(driver);
            ASSERT_EQ(broken, "") << "after step " << step << " on " << driver.screen();
        }
    }
}

TEST(RandomPlay, TheRuleCheckSeesABrokenLock) {
    PlayDriver driver;
    driver.launchOnLevel(4);
    ASSERT_EQ(brokenRule(driver), "");
    driver.stage().at(driver.wheelPath(2, "codeDecimal")).setText("7");  // no letter wheel shows a digit
    EXPECT_EQ(brokenRule(driver), "wheel 2 shows \"7\"");
}

}  // namespace
}  // namespace pictolock::headless
