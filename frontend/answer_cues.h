// How a window front end times the answer to a code: a right code's lock opening, a wrong code's shake, and
// the end screen's falling confetti; pure arithmetic on the loop's clock, drawn by each front end its own
// way.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/loop_clock.h"
#include "levels/level_catalogue.h"
#include "ui/control_model.h"

namespace pictolock::frontend {

class AnswerCues {
public:
    // Short enough that the next level never feels held back; the shake is over before a player could
    // dial again.
    static constexpr Millis openingLength{450};
    static constexpr Millis shakeLength{420};
    // The wrong symbols stay in the wheels for this long before they are seen to turn back.
    static constexpr Millis wrongCodeHeld{120};
    static constexpr Millis confettiLength{3500};
    static constexpr double shakeAmplitude = 22.0;  // design px: the lock keeps nearly inside the screen
    // For a player who asked the system for less motion: the lock opens in a blink, never shakes, and no
    // confetti falls.
    static constexpr Millis reducedOpeningLength{150};

    void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
    bool reducedMotion() const { return reducedMotion_; }

    // A right code: the solved level is shown opening from `now` on.
    void opened(int levelNumber, Millis now);
    // A wrong code: `wrongSymbols` (wheel text path, symbol) are what the wheels showed when it was tried.
    void refused(std::vector<std::pair<std::string, std::string>> wrongSymbols, Millis now);
    // The end screen was entered.
    void endReached(Millis now);
    // Another screen is on show: it ends a shake under way; the end screen's confetti starts with it.
    void screenShown(std::string_view screen, Millis now);
    // Forgets every cue under way (a new screen that is not the opening's own, for instance).
    void stopShake() { shakeStart_.reset(); }
    void stopConfetti() { confettiStart_.reset(); }

    // 0 just opened .. 1 fully open, while the opening is on show; nothing otherwise.
    std::optional<double> opening(Millis now) const;
    int openedLevel() const { return openedLevel_; }
    bool shaking(Millis now) const { return refusal(now).has_value(); }
    // 0 just refused .. 1 at rest, while a wrong code's shake is on show; nothing otherwise.
    // With less motion the refusal is shown still, at its start, for the whole of its time: nothing fades.
    std::optional<double> refusal(Millis now) const {
        const auto t = progress(shakeStart_, shakeLength, now);
        return t && reducedMotion_ ? std::optional<double>(0.0) : t;
    }
    // How far the lock stands to the side of its place now: a damped swing, 0 when no shake is on.
    double shakeOffset(Millis now) const;
    // The wheel texts to draw instead of the model's, while the wrong code is still held in them.
    const std::vector<std::pair<std::string, std::string>>* heldSymbols(Millis now) const;
    // 0 .. 1 through the confetti's fall; nothing once it has landed.
    std::optional<double> confetti(Millis now) const;

    // Something still moves, so the loop keeps ticking and drawing.
    bool moving(Millis now) const;
    // While the lock opens over the solved level the window takes no taps or keys.
    bool holdsInput(Millis now) const { return opening(now).has_value(); }

private:
    static std::optional<double> progress(const std::optional<Millis>& start, Millis length, Millis now);

    std::optional<Millis> openingStart_;
    int openedLevel_ = 0;
    std::optional<Millis> shakeStart_;
    std::vector<std::pair<std::string, std::string>> wrongSymbols_;
    std::optional<Millis> confettiStart_;
    bool reducedMotion_ = false;
};

// What each wheel of the level shows now, by its text's path: a wrong code as it was tried.
std::vector<std::pair<std::string, std::string>> wheelTexts(const Stage& stage, const LevelSpec& level);

}  // namespace pictolock::frontend
