// Random steps of play and the game's invariants.
#include "headless/random_player.h"

#include <charconv>

namespace pictolock::headless {

void playRandomStep(PlayDriver& driver, std::uint32_t roll, std::uint32_t pick) {
    roll %= 100;
    if (driver.adOnScreen()) {
        driver.closeAd();
    } else if (roll < 4 && driver.platform().ads.pendingRequests() > 0) {
        roll % 2 ? driver.presentAd() : driver.failAd();
    } else if (roll < 8) {
        driver.wait(std::chrono::milliseconds(pick % 2500));
    } else if (roll < 12 && driver.game().currentScreen().isLevel() &&
               driver.canTap(std::string(driver.levelOnScreen().pictureKey) + "/buttonSend")) {
        driver.solveLevel();  // a player who knows the answer
    } else {
        const auto buttons = driver.tappableButtons();
        if (buttons.empty()) return;
        const std::string& button = buttons[pick % buttons.size()];
        if (button == "buttonExit") return;
        driver.tap(button);
        driver.frames(1);
    }
}

std::string brokenRule(const PlayDriver& driver) {
    const GameState& state = driver.state();
    const Stage& stage = driver.stage();
    if (state.levelNumberReached < 0 || state.levelNumberReached > levelCount) return "progress out of range";
    if (state.currentLevel < 0 || state.currentLevel > levelCount) return "current level out of range";
    if (driver.game().currentScreen().isLevel()) {
        const LevelSpec& level = driver.levelOnScreen();
        if (state.levelNumberReached < 1) return "a level is on screen without progress";
        for (int w = 1; w <= level.wheelCount; ++w) {
            const std::string shown = driver.text(driver.wheelPath(w, "codeDecimal"));
            if (shown.size() != 1 || !inAlphabet(level.alphabet, shown[0])) {
                return "wheel " + std::to_string(w) + " shows \"" + shown + "\"";
            }
            const auto& counter = state.counter(w);
            if (isSymbolic(level.alphabet) &&
                (!counter || *counter < 0 ||
                 symbolsOf(level.alphabet).substr(static_cast<size_t>(*counter), 1) != shown)) {
                return "counter " + std::to_string(w) + " does not match its wheel";
            }
        }
    }
    if (driver.screen() == "Menu") {
        const std::string text = driver.text("levelMenuText");
        int selected = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), selected);
        if (error != std::errc() || end != text.data() + text.size())
            return "the selector shows \"" + text + "\"";
        if (selected < 1 || selected > std::max(1, state.levelNumberReached))
            return "the selector is out of range";
    }
    if (stage.at("buttonSoundOn").visible() && !stage.at("buttonSoundOff").visible()) {
        return "the sound switch has its on face without the off face";
    }
    if (!state.levelChanged && state.currentLevel == 0 && stage.at("buttonHint").visible()) {
        return "the hint button is up away from the levels";
    }
    // The game itself writes only the levels 2 to 33, whatever an earlier run left in the store.
    for (const std::string& write : driver.platform().journal.linesStartingWith("store write savedLevel ")) {
        const std::string value = write.substr(write.rfind(' ') + 1);
        int level = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), level);
        if (error != std::errc() || end != value.data() + value.size() || level < 2 || level > levelCount) {
            return "the game wrote " + value + " as the saved level";
        }
    }
    return "";
}

}  // namespace pictolock::headless
