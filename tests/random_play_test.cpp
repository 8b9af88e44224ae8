// Long runs of random taps, frames and advertisement answers that must never break the game's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "headless/play_driver.h"

namespace pictolock::headless {
namespace {

// What must hold after every step, whatever the player did.
void expectRulesHold(PlayDriver& driver) {
    const GameState& state = driver.state();
    ASSERT_GE(state.levelNumberReached, 0);
    ASSERT_LE(state.levelNumberReached, levelCount);
    ASSERT_GE(state.currentLevel, 0);
    ASSERT_LE(state.currentLevel, levelCount);
    if (driver.stage().screen().starts_with("L")) {
        const LevelSpec& level = driver.levelOnScreen();
        ASSERT_GE(state.levelNumberReached, 1);
        for (int w = 1; w <= level.wheelCount; ++w) {
            const std::string shown = driver.text(driver.wheelPath(w, "codeDecimal"));
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_TRUE(inAlphabet(level.alphabet, shown[0])) << shown << " on " << driver.screen();
            if (isSymbolic(level.alphabet)) {
                const auto counter = state.counter(w);
                ASSERT_TRUE(counter.has_value());
                ASSERT_EQ(symbolsOf(level.alphabet)[static_cast<size_t>(*counter)], shown[0]);
            }
        }
    }
    if (driver.screen() == "Menu") {
        // The selector offers a level between 1 and the highest reached (or its designed "1").
        const int selected = std::stoi(driver.text("levelMenuText"));
        ASSERT_GE(selected, 1);
        ASSERT_LE(selected, std::max(1, state.levelNumberReached));
    }
    const auto saved = driver.savedLevel();
    if (saved) {
        ASSERT_GE(*saved, 2);
        ASSERT_LE(*saved, levelCount);
    }
}

TEST(RandomPlay, NoSequenceOfTapsBreaksTheRules) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        PlayDriver driver;
        driver.saveProgress(2 + seed % (levelCount - 1));
        driver.launchToMenu();
        for (int step = 0; step < 300; ++step) {
            const int roll = static_cast<int>(random() % 100);
            if (driver.adOnScreen()) {
                driver.closeAd();
            } else if (roll < 4 && driver.platform().ads.pendingRequests() > 0) {
                roll % 2 ? driver.presentAd() : driver.failAd();
            } else if (roll < 8) {
                driver.wait(std::chrono::milliseconds(random() % 2500));
            } else if (roll < 12 && driver.screen().starts_with("L") &&
                       driver.canTap(std::string(driver.levelOnScreen().pictureKey) + "/buttonSend")) {
                driver.solveLevel();  // a player who knows the answer
            } else {
                const auto buttons = driver.tappableButtons();
                if (buttons.empty())
                    continue;
                const std::string& pick = buttons[random() % buttons.size()];
                if (pick == "buttonExit")
                    continue;  // keep playing
                driver.tap(pick);
                driver.frames(1);
            }
            expectRulesHold(driver);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace pictolock::headless
