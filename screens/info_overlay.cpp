// The info overlay over the menu or a level: opening, closing, the maker's links and the full edition.
#include "app/game.h"

namespace pictolock {

void Game::buttonInfoClick() {
    if (state_.soundOn && screen_.atOrAfterL1()) {
        playIfReady(winSound_);
    } else if (stage_.isShown("buttonSoundOn") && screen_.atOrBeforeL1()) {
        playIfReady(winSound_);
    } else {
        state_.soundOn = false;
    }
    showUsageSwitch();
    Control& overlay = stage_.at("infoPage");
    overlay.show();
    overlay.play();
}

void Game::buttonInfoMenuClick() {
    if (screen_.beforeL1()) {
        showSwitchFromSoundOn();
        stage_.at("levelMenuText").show();
        stage_.at("buttonMenu").hide();
    } else {
        stage_.at("buttonMenu").show();
    }
    stage_.at("buttonInfo").show();
    stage_.at("infoPage").hide();
    if (state_.soundOn) playIfReady(winSound_);
    stage_.at("shadow").play();
}

void Game::goFacebookInfoPage() {
    services_.browser.openUrl(settings_.facebookPageUrl);
}
void Game::goTwitterInfoPage() {
    services_.browser.openUrl(settings_.twitterPageUrl);
}
void Game::goVkontakteInfoPage() {
    services_.browser.openUrl(settings_.vkontaktePageUrl);
}
void Game::goMoreGames() {
    services_.browser.openUrl(settings_.moreGamesUrl);
}

void Game::buttonGetFullVersionInfoPage() {
    services_.browser.openUrl(settings_.fullEditionUrl);
    analytics_.reportEvent("uiEvents", "click", "Button GetFullVersion");
}

}  // namespace pictolock
