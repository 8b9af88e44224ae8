// The end screen after level 33: the final cue and the full edition's button.
#include "app/game.h"

namespace pictolock {

void Game::enterTheEnd() {
    state_.levelChanged = true;
    state_.currentLevel = 0;
    analytics_.reportScreenView("The End");
    stage_.at("buttonInfo").hide();
    stage_.at("buttonSoundOn").hide();
    stage_.at("buttonSoundOff").hide();
    if (state_.soundOn) playIfReady(totalWinSound_);
    stage_.at("theend/buttonGetFullVersion").attachTap("buttonGetFullVersionClick", [this] {
        buttonGetFullVersionClick();
    });
}

void Game::buttonGetFullVersionClick() {
    services_.browser.openUrl(settings_.fullEditionUrl);
}

}  // namespace pictolock
