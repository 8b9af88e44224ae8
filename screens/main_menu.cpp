// The main menu: its entry action, the level selector, start and exit, and the way back from a level.
#include <charconv>
#include <optional>

#include "app/game.h"

namespace pictolock {

namespace {

// The selector's text as a level number; a text that is no whole number gives nothing.
std::optional<int> selectorNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void Game::enterMenu() {
    makeSoundsReady();
    state_.soundOn = true;
    stage_.at("infoPage").hide();
    progress_.restoreProgress();
    stage_.at("buttonMenu").hide();

    stage_.at("buttonMenu").attachTap("buttonMenuClick", [this] { buttonMenuClick(); });
    stage_.at("buttonInfo").attachTap("buttonInfoClick", [this] { buttonInfoClick(); });
    stage_.at("infoPage/buttonGoToMenu").attachTap("buttonInfoMenuClick", [this] { buttonInfoMenuClick(); });
    stage_.at("infoPage/linkFacebook").attachTap("goFacebookInfoPage", [this] { goFacebookInfoPage(); });
    stage_.at("infoPage/linkTwitter").attachTap("goTwitterInfoPage", [this] { goTwitterInfoPage(); });
    stage_.at("infoPage/linkVkontakte").attachTap("goVkontakteInfoPage", [this] { goVkontakteInfoPage(); });
    stage_.at("infoPage/linkMoreGames").attachTap("goMoreGames", [this] { goMoreGames(); });
    stage_.at("infoPage/buttonGetFullVersion").attachTap("buttonGetFullVersionInfoPage", [this] {
        buttonGetFullVersionInfoPage();
    });
    stage_.at("infoPage/buttonShareUsageOff").attachTap("buttonShareUsageOffClick", [this] {
        buttonShareUsageOffClick();
    });
    stage_.at("infoPage/buttonShareUsageOn").attachTap("buttonShareUsageOnClick", [this] {
        buttonShareUsageOnClick();
    });

    analytics_.reportScreenView("Main Menu");

    stage_.at("buttonStart").attachTap("buttonStartClick", [this] { buttonStartClick(); });
    stage_.at("buttonExit").attachTap("buttonExitClick", [this] { buttonExitClick(); });
    stage_.at("arrowLeftLevel").attachTap("arrowLeftLevelClick", [this] { arrowLeftLevelClick(); });
    stage_.at("arrowRightLevel").attachTap("arrowRightLevelClick", [this] { arrowRightLevelClick(); });
    stage_.at("buttonSoundOn").attachTap("buttonSoundOnClick", [this] { buttonSoundOnClick(); });
    stage_.at("buttonSoundOff").attachTap("buttonSoundOffClick", [this] { buttonSoundOffClick(); });
    stage_.at("buttonGetFullVersionMenu").attachTap("buttonGetFullVersionMenuClick", [this] {
        buttonGetFullVersionMenuClick();
    });
}

void Game::buttonMenuClick() {
    state_.levelChanged = true;
    state_.currentLevel = 0;
    stage_.at("levelMenuText").show();
    stage_.at("buttonInfo").show();
    stage_.at("levelMenuText").setText(std::to_string(state_.levelNumberReached));
    if (state_.soundOn) playIfReady(winSound_);
    showSwitchFromSoundOn();
    showScreen("Menu");
}

void Game::buttonStartClick() {
    state_.soundOn = stage_.isShown("buttonSoundOn");  // the switch carries the player's choice
    if (state_.soundOn) playIfReady(winSound_);
    stage_.at("buttonSoundOn").hide();
    stage_.at("buttonSoundOff").hide();
    stage_.at("buttonMenu").show();
    stage_.at("levelMenuText").hide();
    if (state_.levelNumberReached != 0) {
        showScreen("L" + stage_.at("levelMenuText").text());
    } else {
        state_.levelNumberReached = 1;  // held in memory only: just a right code saves progress
        showScreen("L1");
    }
}

void Game::buttonExitClick() {
    services_.appExit.exitApplication();
}

void Game::arrowLeftLevelClick() {
    Control& selector = stage_.at("levelMenuText");
    const auto n = selectorNumber(selector.text());
    if (n && *n > 1) selector.setText(std::to_string(*n - 1));
}

void Game::arrowRightLevelClick() {
    Control& selector = stage_.at("levelMenuText");
    const auto n = selectorNumber(selector.text());
    if (n && *n < state_.levelNumberReached) selector.setText(std::to_string(*n + 1));
}

void Game::buttonGetFullVersionMenuClick() {
    services_.browser.openUrl(settings_.fullEditionUrl);
}

}  // namespace pictolock
