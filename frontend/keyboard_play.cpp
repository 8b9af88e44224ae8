// The keyboard's play: keys become taps on the controls they stand for, and the frame over the buttons.
#include "frontend/keyboard_play.h"

#include <algorithm>

#include "frontend/draw_list.h"
#include "frontend/lock_input.h"
#include "levels/code_wheel.h"
#include "levels/lock_paths.h"

namespace pictolock::frontend {

KeyboardPlay::KeyboardPlay(PlaySession& session, HouseAds* houseAds, Browser& browser,
                           std::string fullEditionUrl)
    : session_(session), houseAds_(houseAds), browser_(browser), fullEditionUrl_(std::move(fullEditionUrl)) {}

std::vector<std::string> KeyboardPlay::focusableButtons() const {
    if (keysShown_) return {};  // the keys list covers the game until it closes
    // Over the game, the advertisement's own buttons: its action, and its close button once it is there.
    if (adOnScreen()) {
        std::vector<std::string> ad;
        if (!fullEditionUrl_.empty()) ad.emplace_back("houseAd/getFullEdition");
        if (houseAds_->secondsBeforeClose() == 0) ad.emplace_back("houseAd/close");
        return ad;
    }
    const Stage& stage = session_.stage();
    std::vector<std::pair<Box, std::string>> found;
    for (const DrawItem& item : drawList(stage, session_.layout(), session_.catalogue())) {
        const Control& c = *item.control;
        if (c.kind() != ControlKind::Button) continue;
        const std::string path = c.path();
        if (stage.tapRefusal(path) == TapRefusal::None) found.emplace_back(item.place.entry->box, path);
    }
    // Reading order: row by row from the top, each row from the left.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    std::vector<std::string> paths;
    for (auto& [box, path] : found) paths.push_back(std::move(path));
    return paths;
}

void KeyboardPlay::focusOn(const std::string& path) {
    const std::vector<std::string> buttons = focusableButtons();
    if (std::find(buttons.begin(), buttons.end(), path) != buttons.end()) focusedButton_ = path;
}

// A pressed button may give way to another in its place (the sound switch's two halves) or be covered (the
// "i" under its info page): the frame follows to the one that took its place, or goes.
void KeyboardPlay::keepFocusAfterPress(const std::string& pressed) {
    const std::vector<std::string> buttons = focusableButtons();
    if (std::find(buttons.begin(), buttons.end(), pressed) != buttons.end()) return;
    focusedButton_.clear();
    const Layout& layout = session_.layout();
    const std::string screen = session_.stage().screen();
    const auto was = layout.place(session_.catalogue(), screen, pressed);
    if (!was) return;
    for (const std::string& other : buttons) {
        const auto place = layout.place(session_.catalogue(), screen, other);
        if (place && place->entry->box == was->entry->box) {
            focusedButton_ = other;
            return;
        }
    }
}

void KeyboardPlay::moveFocus(int step) {
    const std::vector<std::string> buttons = focusableButtons();
    if (buttons.empty()) {
        focusedButton_.clear();
        return;
    }
    const auto at = std::find(buttons.begin(), buttons.end(), focusedButton_);
    const int count = static_cast<int>(buttons.size());
    int index = 0;
    if (at == buttons.end())
        index = step > 0 ? 0 : count - 1;
    else
        index = ((static_cast<int>(at - buttons.begin()) + step) % count + count) % count;
    focusedButton_ = buttons[static_cast<size_t>(index)];
}

bool KeyboardPlay::tapIfShown(const std::string& path) {
    Stage& stage = session_.stage();
    if (!stage.find(path) || !stage.isShown(path)) return false;
    return stage.tap(path);
}

void KeyboardPlay::forgetWheelIfLeft() {
    // The chosen wheel belongs to one visit of one level; a new screen starts without one.
    if (session_.stage().screen() != focusScreen_) {
        focusScreen_.clear();
        focusedWheel_ = 0;
    }
}

void KeyboardPlay::afterPointer() {
    if (focusedButton_.starts_with("houseAd/")) focusedButton_.clear();
    forgetWheelIfLeft();
}

bool KeyboardPlay::closeKeysOnTap() {
    if (!keysShown_) return false;
    keysShown_ = false;
    return true;
}

void KeyboardPlay::addTo(FrameLayer& layer) const {
    layer.focusedWheel = focusScreen_ == session_.stage().screen() ? focusedWheel_ : 0;
    layer.focusedButton = keysShown_ ? std::string() : focusedButton_;
    layer.keysShown = keysShown_;
}

void KeyboardPlay::press(const KeyPress& key) {
    act(key);
    forgetWheelIfLeft();
}

void KeyboardPlay::act(const KeyPress& key) {
    if (session_.holdsInput()) return;
    // The keys list sits over everything: F1 or Escape closes it, and the game takes no key under it.
    if (keysShown_) {
        if (key.key == Key::F1 || key.key == Key::Escape) keysShown_ = false;
        return;
    }
    if (key.key == Key::F1) {
        keysShown_ = true;
        return;
    }
    const bool enter = key.key == Key::Enter;
    const bool pressing = enter || key.key == Key::Space;
    if (key.key == Key::Tab) return moveFocus(key.shift ? -1 : 1);
    if (adOnScreen()) {
        if (key.key == Key::Escape) houseAds_->close();
        if (pressing && focusedButton_ == "houseAd/getFullEdition") browser_.openUrl(fullEditionUrl_);
        if (pressing && focusedButton_ == "houseAd/close") houseAds_->close();
        if (!houseAds_->onScreen()) focusedButton_.clear();
        return;
    }
    Stage& stage = session_.stage();
    if (pressing && !focusedButton_.empty()) {
        // The button the Tab key reached, if it can still be pressed.
        const std::vector<std::string> buttons = focusableButtons();
        if (std::find(buttons.begin(), buttons.end(), focusedButton_) != buttons.end()) {
            const std::string pressed = focusedButton_;
            stage.tap(pressed);
            keepFocusAfterPress(pressed);
            return;
        }
        focusedButton_.clear();
    }
    if (key.key == Key::Escape) {
        if (stage.isShown("infoPage"))
            tapIfShown("infoPage/buttonGoToMenu");
        else
            tapIfShown("buttonMenu");
        return;
    }
    if (stage.isShown("infoPage")) return;  // the overlay takes no other keys
    if (stage.screen() == "Menu") {
        if (key.key == Key::Left)
            tapIfShown("arrowLeftLevel");
        else if (key.key == Key::Right)
            tapIfShown("arrowRightLevel");
        else if (enter)
            tapIfShown("buttonStart");
        return;
    }
    if (const LevelSpec* level = session_.levelOnScreen()) actOnLevel(key, *level);
}

void KeyboardPlay::actOnLevel(const KeyPress& key, const LevelSpec& level) {
    const std::string screen = session_.stage().screen();
    if (focusScreen_ != screen) {
        focusScreen_ = screen;
        focusedWheel_ = 0;
    }
    const int wheels = level.wheelCount;
    const char typed = key.key == Key::Symbol ? key.symbol : 0;
    const char upper = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
    // H asks for a hint, but on a lock of letters it is a letter like any other; ? asks on every lock.
    const bool hintKey = upper == '?' || (upper == 'H' && !inAlphabet(level.alphabet, 'H'));
    if (key.key == Key::Left || key.key == Key::Right) {
        const int step = key.key == Key::Left ? -1 : 1;
        focusedWheel_ = focusedWheel_ == 0 ? 1 : std::clamp(focusedWheel_ + step, 1, wheels);
    } else if (key.key == Key::Up || key.key == Key::Down) {
        if (focusedWheel_ == 0) focusedWheel_ = 1;
        tapIfShown(
            lockPath(level, key.key == Key::Up ? LockPart::StepForward : LockPart::StepBack, focusedWheel_));
    } else if (key.key == Key::Enter) {
        tapIfShown(lockPath(level, LockPart::Submit));
    } else if (hintKey) {
        tapIfShown("buttonHint");
    } else if (upper && inAlphabet(level.alphabet, upper)) {
        // The chosen wheel turns to the symbol typed, and the next wheel is chosen, as a code is typed.
        if (focusedWheel_ == 0) focusedWheel_ = 1;
        for (const std::string& tap : tapsToDial(session_.stage(), level, focusedWheel_, upper))
            tapIfShown(tap);
        focusedWheel_ = std::min(focusedWheel_ + 1, wheels);
    }
}

}  // namespace pictolock::frontend
