// The timing of the lock's opening and shake and of the end screen's confetti.
#include "frontend/answer_cues.h"

#include <cmath>
#include <numbers>

#include "levels/lock_paths.h"

namespace pictolock::frontend {

// Dropping the shake keeps an earlier wrong code's cue from running into the opening.
void AnswerCues::opened(int levelNumber, Millis now) {
    openingStart_ = now;
    openedLevel_ = levelNumber;
    shakeStart_.reset();
}

void AnswerCues::refused(std::vector<std::pair<std::string, std::string>> wrongSymbols, Millis now) {
    shakeStart_ = now;
    wrongSymbols_ = std::move(wrongSymbols);
}

void AnswerCues::endReached(Millis now) {
    if (reducedMotion_) return;
    confettiStart_ = now;
}

// The opening is left running here, so it can play on across a change of screen.
void AnswerCues::screenShown(std::string_view screen, Millis now) {
    stopShake();
    if (screen == "TheEnd")
        endReached(now);
    else
        stopConfetti();
}

// A wheel without a text control is skipped, so match entries by path, not by position.
std::vector<std::pair<std::string, std::string>> wheelTexts(const Stage& stage, const LevelSpec& level) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int w = 1; w <= level.wheelCount; ++w) {
        const std::string path = lockPath(level, LockPart::DisplayText, w);
        if (const Control* text = stage.find(path)) texts.emplace_back(path, text->text());
    }
    return texts;
}

// The end is exclusive: a start of 1000 ms with a length of 420 gives 0.5 at 1210 and nothing at
// 1420. A zero length returns before the division.
std::optional<double> AnswerCues::progress(const std::optional<Millis>& start, Millis length, Millis now) {
    if (!start || now < *start || now >= *start + length) return std::nullopt;
    return static_cast<double>((now - *start).count()) / static_cast<double>(length.count());
}

std::optional<double> AnswerCues::opening(Millis now) const {
    return progress(openingStart_, reducedMotion_ ? reducedOpeningLength : openingLength, now);
}

// At t = 1/16 the sine is at its first peak, so the offset is 22 * 15/16 = 20.625.
double AnswerCues::shakeOffset(Millis now) const {
    const auto t = progress(shakeStart_, shakeLength, now);
    if (!t || reducedMotion_) return 0.0;
    // Four swings, each smaller than the one before, ending at rest.
    return shakeAmplitude * (1.0 - *t) * std::sin(2.0 * std::numbers::pi * 4.0 * *t);
}

// This runs on the shake's start time, so stopping the shake also releases the symbols. The
// pointer is to a member that the next refusal overwrites.
const std::vector<std::pair<std::string, std::string>>* AnswerCues::heldSymbols(Millis now) const {
    return progress(shakeStart_, wrongCodeHeld, now) ? &wrongSymbols_ : nullptr;
}

std::optional<double> AnswerCues::confetti(Millis now) const {
    return progress(confettiStart_, confettiLength, now);
}

// Each optional is tested for holding a value, so a cue at 0.0 already counts as moving.
bool AnswerCues::moving(Millis now) const {
    return opening(now) || progress(shakeStart_, shakeLength, now) || confetti(now);
}

}  // namespace pictolock::frontend
