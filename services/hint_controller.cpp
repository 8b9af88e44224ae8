// The hint flow: Ready, Waiting, Presented or Offline, then the hint or the button again.
#include "services/hint_controller.h"

namespace pictolock {

void HintController::startHints() {
    stage_.at("buttonHint").hide();
    stage_.at("textHint").hide();
    state_.adReceived = false;
    timerHint_.emplace(timers_, hintDelay, [this] { showHint(); });
    stage_.attachTick("onEnterFrame", [this] { onEnterFrame(); });
    ads_.startAds(adUnitId_);
    ads_.onFailedReceiveAd([this] { onFailedReceiveAd(); });
    ads_.onScreenPresented([this] { onScreenPresented(); });
    stage_.at("buttonHint").attachTap("clickButtonHint", [this] { clickButtonHint(); });
}

void HintController::onEnterFrame() {
    if (!state_.levelChanged) return;
    if (state_.currentLevel > 0) {
        stage_.at("buttonHint").show();
        stage_.at("textHint").hide();
    } else {
        stage_.at("buttonHint").hide();
        stage_.at("textHint").hide();
    }
    state_.levelChanged = false;
}

void HintController::clickButtonHint() {
    // Off a level the button is on its way out (it goes on the tick after the screen changed): no hint can
    // be revealed there, so the tap asks for no advertisement.
    if (state_.currentLevel <= 0) return;
    ads_.requestInterstitial(adUnitId_, true);
    stage_.at("buttonHint").hide();
    Control& field = stage_.at("textHint");
    field.setText(pleaseWaitText);
    field.show();
}

void HintController::onFailedReceiveAd() {
    state_.adReceived = false;
    stage_.at("buttonHint").hide();
    stage_.at("textHint").setText(offlineText);
    timerHint_->start();
}

void HintController::onScreenPresented() {
    state_.adReceived = true;
    timerHint_->start();
}

void HintController::showHint() {
    Control& field = stage_.at("textHint");
    if (state_.adReceived) {
        if (state_.currentLevel >= 1 && state_.currentLevel <= 33)
            field.setText(std::string(hintTexts_(state_.currentLevel)));
        return;
    }
    field.setText("");
    field.hide();
    // A firing that comes after the player has left the level brings the button back only on a level,
    // where a hint can be revealed; the next level's entry shows it anyway.
    if (state_.currentLevel > 0) stage_.at("buttonHint").show();
}

}  // namespace pictolock
