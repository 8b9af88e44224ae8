// A level screen: its entry action, the lock's handlers and the answer check.
#include <charconv>

#include "app/game.h"
#include "levels/lock_paths.h"

namespace pictolock {

namespace {

// The digits of a picture key, which the handler names of its lock carry: "level83" gives "83".
std::string_view pictureDigits(const LevelSpec& level) {
    const auto firstDigit = level.pictureKey.find_first_of("0123456789");
    return firstDigit == std::string_view::npos ? std::string_view{} : level.pictureKey.substr(firstDigit);
}

std::string wheelSuffix(const LevelSpec& level, int position) {
    return level.wheelCount == 1 ? "" : std::to_string(position);
}

}  // namespace

CodeWheel Game::wheel(const LevelSpec& level, int position) {
    Control& display = stage_.at(lockPath(level, LockPart::DisplayText, position));
    return CodeWheel(position, level.alphabet, display, state_.counter(position), bufferText_);
}

void Game::enterLevel(const LevelSpec& level) {
    state_.levelChanged = true;
    state_.currentLevel = level.number;
    stage_.at("levelNumber").setText(std::to_string(level.number));
    analytics_.reportScreenView("Level " + std::to_string(state_.currentLevel));
    for (int w = 1; w <= level.wheelCount; ++w) wheel(level, w).resetCounter();
    for (int w = 1; w <= level.wheelCount; ++w) wheel(level, w).resetDisplay();

    const std::string digits(pictureDigits(level));
    const bool single = level.wheelCount == 1;
    for (int w = 1; w <= level.wheelCount; ++w) {
        const std::string suffix = wheelSuffix(level, w);
        const std::string handler =
            single ? "buttonNumberClick" : "buttonNumberClick" + suffix + "Level" + digits;
        stage_.at(lockPath(level, LockPart::StepForward, w)).attachTap(handler, [this, &level, w] {
            wheel(level, w).stepForward();
        });
    }
    for (int w = 1; w <= level.wheelCount; ++w) {
        const std::string suffix = wheelSuffix(level, w);
        const std::string handler =
            single ? "buttonNumberPreviousClick" : "buttonNumberPreviousClick" + suffix + "Level" + digits;
        stage_.at(lockPath(level, LockPart::StepBack, w)).attachTap(handler, [this, &level, w] {
            wheel(level, w).stepBack();
        });
    }
    stage_.at(lockPath(level, LockPart::Submit)).attachTap("buttonSendClickLevel" + digits, [this, &level] {
        submitCode(level);
    });
}

void Game::submitCode(const LevelSpec& level) {
    bool right = true;
    for (int w = 1; w <= level.wheelCount; ++w) {
        const std::string expected(1, level.answer[static_cast<size_t>(w - 1)]);
        if (wheel(level, w).shownSymbol() != expected) right = false;
    }
    if (right) {
        if (state_.soundOn) playIfReady(winSound_);
        services_.feedback.codeAccepted(level.number);
        if (level.savesProgress) {
            const std::string& shown = stage_.at("levelNumber").text();
            int solved = 0;
            std::from_chars(shown.data(), shown.data() + shown.size(), solved);
            progress_.recordLevelSolved(solved);
        }
        showScreen(level.next);
        return;
    }
    if (state_.soundOn) playIfReady(errSound_);
    services_.feedback.codeRefused(level.number);
    for (int w = 1; w <= level.wheelCount; ++w) wheel(level, w).resetDisplay();
    for (int w = 1; w <= level.wheelCount; ++w) wheel(level, w).resetCounter();
}

}  // namespace pictolock
