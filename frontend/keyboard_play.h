// Playing by keyboard, the same in every front end with a keyboard: the Tab key's frame over the shown
// buttons in reading order, the chosen wheel, typed symbols, the hint key, Escape, and the keys list (F1).
#pragma once

#include <string>
#include <vector>

#include "frontend/play_session.h"
#include "frontend/scene.h"
#include "platform/browser.h"

namespace pictolock::frontend {

// A key as the game reads it; each front end names its own keys this way (the page by these numbers, in
// web/js/page.js).
enum class Key {
    Other = 0,
    Tab = 1,
    Left = 2,
    Right = 3,
    Up = 4,
    Down = 5,
    Enter = 6,
    Space = 7,
    Escape = 8,
    F1 = 9,
    Symbol = 10
};

struct KeyPress {
    Key key = Key::Other;
    char symbol = 0;  // Key::Symbol: 'A'..'Z' (either case typed), '0'..'9' or '?'
    bool shift = false;
};

class KeyboardPlay final {
public:
    // `houseAds` is the session's advertisement when it is our own, which Escape closes; its action opens
    // `fullEditionUrl` in `browser` (no action when it is empty).
    KeyboardPlay(PlaySession& session, HouseAds* houseAds, Browser& browser, std::string fullEditionUrl);

    // One key pressed: what it stands for is tapped, and the chosen wheel is forgotten on leaving the level.
    void press(const KeyPress& key);

    // The buttons the Tab key goes through, in reading order: row by row from the top, each from the left.
    // Over the advertisement only its own buttons.
    std::vector<std::string> focusableButtons() const;
    // The frame goes straight to `path` (a shown, pressable button), as when the page's own focus lands
    // there.
    void focusOn(const std::string& path);

    // A tap or a click elsewhere: the advertisement's frame goes with it, and a new screen has no wheel.
    void afterPointer();
    // The screen changed (whatever changed it): the frame starts again from nothing.
    void screenChanged() { focusedButton_.clear(); }
    // A tap while the keys list shows closes it, and does nothing else; answers whether it did.
    bool closeKeysOnTap();

    const std::string& focusedButton() const { return focusedButton_; }
    bool keysShown() const { return keysShown_; }
    // The keyboard's marks over a frame: the chosen wheel, the framed button and the keys list.
    void addTo(FrameLayer& layer) const;

private:
    void act(const KeyPress& key);
    void actOnLevel(const KeyPress& key, const LevelSpec& level);
    void moveFocus(int step);
    void keepFocusAfterPress(const std::string& pressed);
    void forgetWheelIfLeft();
    bool tapIfShown(const std::string& path);
    bool adOnScreen() const { return houseAds_ && houseAds_->onScreen(); }

    PlaySession& session_;
    HouseAds* houseAds_;
    Browser& browser_;
    std::string fullEditionUrl_;
    int focusedWheel_ = 0;     // 1..wheelCount on the level `focusScreen_`; 0 for none
    std::string focusScreen_;  // the level whose wheel is chosen
    std::string focusedButton_;
    bool keysShown_ = false;
};

}  // namespace pictolock::frontend
