// The play driver: every step is something a player does or something the world does to the game.
#include "headless/play_driver.h"

#include <charconv>

namespace pictolock::headless {

namespace {

Micros frameTime(long long frameIndex) {
    return Micros(frameIndex * 1'000'000 / PlayDriver::framesPerSecond);
}

}  // namespace

PlayDriver::PlayDriver(Settings settings)
    : platform_(std::make_unique<HeadlessPlatform>()),
      game_(std::make_unique<Game>(platform_->services(), std::move(settings))) {}

void PlayDriver::saveProgress(double savedLevel) {
    platform_->store.putDurable(progressStoreName, progressKey, savedLevel);
}

void PlayDriver::saveProgress(MemoryStore::Value savedValue) {
    platform_->store.putDurable(progressStoreName, progressKey, std::move(savedValue));
}

std::optional<double> PlayDriver::savedLevel() const {
    return platform_->store.durableNumber(progressStoreName, progressKey);
}

void PlayDriver::launch() {
    game_->launch();
}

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

void PlayDriver::launchOnLevel(int number, int savedLevel) {
    saveProgress(savedLevel == 0 ? number : savedLevel);
    launchToMenu();
    startLevel(number);
    if (screen() != "L" + std::to_string(number))
        throw DriverError("level " + std::to_string(number) + " did not open");
}

bool PlayDriver::canTap(std::string_view path) const {
    return !adOnScreen_ && stage().tapRefusal(path) == TapRefusal::None;
}

void PlayDriver::tap(std::string_view path) {
    if (adOnScreen_)
        throw DriverError("cannot tap " + std::string(path) + ": an advertisement covers the game");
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

std::vector<std::string> PlayDriver::tappableButtons() const {
    std::vector<std::string> out;
    std::vector<const Control*> pending;
    for (const Control* top : stage().topLevelControls()) pending.push_back(top);
    while (!pending.empty()) {
        const Control* control = pending.front();
        pending.erase(pending.begin());
        if (control->kind() == ControlKind::Button && canTap(control->path())) out.push_back(control->path());
        for (const auto& child : control->children()) pending.push_back(child.get());
    }
    return out;
}

void PlayDriver::startLevel(int number) {
    if (screen() != "Menu") throw DriverError("levels are started from the menu, not from " + screen());
    const std::string wanted = std::to_string(number);
    while (text("levelMenuText") != wanted) {
        const std::string before = text("levelMenuText");
        int shown = 0;
        if (std::from_chars(before.data(), before.data() + before.size(), shown).ec != std::errc()) {
            throw DriverError("the selector shows no number but \"" + before + "\"");
        }
        tap(shown > number ? "arrowLeftLevel" : "arrowRightLevel");
        if (text("levelMenuText") == before) throw DriverError("the selector does not reach level " + wanted);
    }
    tap("buttonStart");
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
        if (target == std::string_view::npos)
            throw DriverError("no such symbol on this lock: " + std::string(code));
        const auto current = symbols.find(text(wheelPath(w, "codeDecimal")));
        const int forward = (static_cast<int>(target) - static_cast<int>(current) + size) % size;
        if (forward <= size - forward) {
            tapTimes(wheelPath(w, "buttonNumber"), forward);
        } else {
            tapTimes(wheelPath(w, "buttonNumberPrevious"), size - forward);
        }
    }
}

void PlayDriver::submit() {
    tap(std::string(levelOnScreen().pictureKey) + "/buttonSend");
}

void PlayDriver::solveLevel() {
    dial(levelOnScreen().answer);
    submit();
}

std::string PlayDriver::wrongCode(int position) const {
    const LevelSpec& level = levelOnScreen();
    std::string code(level.answer);
    const std::string_view symbols = symbolsOf(level.alphabet);
    char& symbol = code.at(static_cast<size_t>(position - 1));
    symbol = symbols[(symbols.find(symbol) + 1) % symbols.size()];
    return code;
}

std::string PlayDriver::text(std::string_view path) const {
    const Control* control = stage().find(path);
    if (!control) throw DriverError("no control " + std::string(path) + " on " + screen());
    return control->text();
}

}  // namespace pictolock::headless
