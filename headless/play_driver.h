// Drives a game on the headless platform the way a player would: taps on shown controls, frames, time, ads.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "headless/headless_platform.h"

namespace pictolock::headless {

// Raised when a step asks for something a player could not do, such as tapping a hidden control.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlayDriver {
public:
    static constexpr int framesPerSecond = 60;

    explicit PlayDriver(Settings settings = defaultSettings());
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    HeadlessPlatform& platform() { return *platform_; }
    const HeadlessPlatform& platform() const { return *platform_; }
    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    Stage& stage() { return platform_->stage; }
    const Stage& stage() const { return platform_->stage; }
    const GameState& state() const { return game_->state(); }

    // Progress saved by an earlier run, put in the store before launch; and what the store holds now.
    void saveProgress(double savedLevel);
    void saveProgress(MemoryStore::Value savedValue);  // also text where a number belongs
    std::optional<double> savedLevel() const;

    // Start-up: launch, loading reports, the intro.
    void launch();
    void reportLoading(std::uint64_t loaded, std::uint64_t total) {
        platform_->loading.report(loaded, total);
    }
    void finishLoading() { platform_->loading.complete(); }
    void playIntro();     // frames until the intro hands over to the menu
    void launchToMenu();  // all three
    // A new run whose store holds `savedLevel` (by default the level itself), started on level `number`.
    void launchOnLevel(int number, int savedLevel = 0);

    // Taps the control at `path`; refuses, with the reason, a control the player cannot tap.
    void tap(std::string_view path);
    bool canTap(std::string_view path) const;
    void tapTimes(std::string_view path, int times);
    // Every button the player could tap right now.
    std::vector<std::string> tappableButtons() const;

    // On the menu: moves the level selector to `number` with its arrows and taps the start button.
    void startLevel(int number);

    // Time: each frame is a tick; `wait` lets time pass with frames at 60 a second, firing timers on the way.
    void frames(int count);
    void wait(std::chrono::milliseconds duration);

    // The advertising service's answer to the pending request. A presented interstitial covers the game
    // and takes every tap until the player closes it.
    void presentAd();
    void failAd();
    void closeAd();
    bool adOnScreen() const { return adOnScreen_; }

    // The lock of the level on screen: dial a code with the wheels' step buttons, submit, or both.
    void dial(std::string_view code);
    void submit();
    void solveLevel();
    // The answer of the level on screen with the symbol of one wheel moved on by one: a code that is wrong.
    std::string wrongCode(int position = 1) const;
    const LevelSpec& levelOnScreen() const;
    std::string wheelPath(int position, std::string_view control) const;  // e.g. "level83/buttonNumber2"
    std::string shownCode() const;

    std::string screen() const { return stage().screen(); }
    std::string text(std::string_view path) const;
    bool shown(std::string_view path) const { return stage().isShown(path); }

private:
    void frameAt(long long frameIndex);

    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<Game> game_;
    long long framesRun_ = 0;
    bool adOnScreen_ = false;
};

}  // namespace pictolock::headless
