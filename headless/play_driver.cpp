// The play driver: every step is something a player does or something the world does to the game.
#include "headless/play_driver.h"

namespace pictolock::headless {

namespace {

Micros frameTime(long long frameIndex) { return Micros(frameIndex * 1'000'000 / PlayDriver::framesPerSecond); }

}  // namespace

PlayDriver::PlayDriver(Settings settings)
    : platform_(std::make_unique<HeadlessPlatform>()),
      game_(std::make_unique<Game>(platform_->services(), std::move(settings))) {}

void PlayDriver::launch() { game_->launch(); }

void PlayDriver::playIntro() {
    if (screen() != "Name") throw DriverError("the intro is not on screen but " + screen());
    for (int i = 0; i < introFrameCount * 2 && screen() == "Name"; ++i) frames(1);
    if (screen() == "Name") throw DriverError("the intro never handed over to the menu");
}

void PlayDriver::launchToMenu() {
    launch();
    finishLoading();
    playIntro();
}

bool PlayDriver::canTap(std::string_view path) const {
    return !adOnScreen_ && stage().tapRefusal(path) == TapRefusal::None;
}

void PlayDriver::tap(std::string_view path) {
    if (adOnScreen_) throw DriverError("cannot tap " + std::string(path) + ": an advertisement covers the game");
    const TapRefusal refusal = stage().tapRefusal(path);
    if (refusal != TapRefusal::None) {
        throw DriverError("cannot tap " + std::string(path) + " on " + screen() + ": " +
                          std::string(describe(refusal)));
    }
    platform_->stage.tap(path);
}

void PlayDriver::tapTimes(std::string_view path, int times) {
    for (int i = 0; i < times; ++i) tap(path);
}

void PlayDriver::frameAt(long long frameIndex) {
    platform_->clock.advanceTo(frameTime(frameIndex));
    platform_->stage.tick();
}

void PlayDriver::frames(int count) {
    for (int i = 0; i < count; ++i) frameAt(++framesRun_);
}

void PlayDriver::wait(std::chrono::milliseconds duration) {
    const Micros until = platform_->clock.now() + std::chrono::duration_cast<Micros>(duration);
    while (frameTime(framesRun_ + 1) <= until) frameAt(++framesRun_);
    platform_->clock.advanceTo(until);
}

void PlayDriver::presentAd() {
    if (platform_->ads.pendingRequests() == 0) throw DriverError("no advertisement was requested");
    adOnScreen_ = true;
    platform_->ads.present();
}

void PlayDriver::failAd() {
    if (platform_->ads.pendingRequests() == 0) throw DriverError("no advertisement was requested");
    platform_->ads.fail();
}

void PlayDriver::closeAd() {
    if (!adOnScreen_) throw DriverError("no advertisement is on screen");
    adOnScreen_ = false;
}

const LevelSpec& PlayDriver::levelOnScreen() const {
    const LevelSpec* level = game_->catalogue().levelByLabel(screen());
    if (!level) throw DriverError("no level is on screen but " + screen());
    return *level;
}

std::string PlayDriver::wheelPath(int position, std::string_view control) const {
    const LevelSpec& level = levelOnScreen();
    std::string path = std::string(level.pictureKey) + "/" + std::string(control);
    if (level.wheelCount > 1) path += std::to_string(position);
    if (control == "codeDecimal") path += "/codeDecimalText";
    return path;
}

std::string PlayDriver::shownCode() const {
    std::string code;
    for (int w = 1; w <= levelOnScreen().wheelCount; ++w) code += text(wheelPath(w, "codeDecimal"));
    return code;
}

void PlayDriver::dial(std::string_view code) {
    const LevelSpec& level = levelOnScreen();
    if (code.size() != static_cast<size_t>(level.wheelCount)) {
        throw DriverError("the lock of " + screen() + " has " + std::to_string(level.wheelCount) + " wheels");
    }
    const std::string_view symbols = symbolsOf(level.alphabet);
    const int size = static_cast<int>(symbols.size());
    for (int w = 1; w <= level.wheelCount; ++w) {
        const auto target = symbols.find(code[static_cast<size_t>(w - 1)]);
        if (target == std::string_view::npos) throw DriverError("no such symbol on this lock: " + std::string(code));
        const auto current = symbols.find(text(wheelPath(w, "codeDecimal")));
        const int forward = (static_cast<int>(target) - static_cast<int>(current) + size) % size;
        if (forward <= size - forward) {
            tapTimes(wheelPath(w, "buttonNumber"), forward);
        } else {
            tapTimes(wheelPath(w, "buttonNumberPrevious"), size - forward);
        }
    }
}

void PlayDriver::submit() { tap(std::string(levelOnScreen().pictureKey) + "/buttonSend"); }

void PlayDriver::solveLevel() {
    dial(levelOnScreen().answer);
    submit();
}

std::string PlayDriver::text(std::string_view path) const {
    const Control* control = stage().find(path);
    if (!control) throw DriverError("no control " + std::string(path) + " on " + screen());
    return control->text();
}

}  // namespace pictolock::headless
