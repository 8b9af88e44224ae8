// Sound cues and the menu's sound switch, which carries the player's choice to the levels and back.
#include "app/game.h"

namespace pictolock {

void Game::makeSoundsReady() {
    // New sounds replace the old ones; a cue that is still playing plays on to its end.
    errSound_ = services_.sound.makeSound("ErrorSound");
    winSound_ = services_.sound.makeSound("WinSound");
    totalWinSound_ = services_.sound.makeSound("TotalWinSound");
}

void Game::playIfReady(const std::unique_ptr<Sound>& sound) {
    if (sound) sound->play();
}

void Game::buttonSoundOnClick() {
    stage_.at("buttonSoundOn").hide();
    state_.soundOn = false;
}

void Game::buttonSoundOffClick() {
    stage_.at("buttonSoundOn").show();
    state_.soundOn = true;
}

// The switch shows on (both buttons, "on" on top) or off (only the "off" face) as `soundOn` says.
void Game::showSwitchFromSoundOn() {
    if (state_.soundOn) {
        stage_.at("buttonSoundOn").show();
    } else {
        stage_.at("buttonSoundOn").hide();
    }
    stage_.at("buttonSoundOff").show();
}

}  // namespace pictolock
