// Hints paid for by an interstitial advertisement: the hint button and field, their refresh and the timer.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/game_state.h"
#include "platform/ad_service.h"
#include "platform/timer.h"
#include "ui/control_model.h"
#include "services/one_shot_timer.h"

namespace pictolock {

inline constexpr std::chrono::milliseconds hintDelay{2000};
inline constexpr const char* pleaseWaitText = "please wait...";
inline constexpr const char* offlineText = "connect to the Internet";

class HintController {
public:
    using HintLookup = std::function<std::string_view(int levelNumber)>;

    HintController(GameState& state, Stage& stage, AdService& ads, TimerService& timers, std::string adUnitId,
                   HintLookup hintTexts)
        : state_(state),
          stage_(stage),
          ads_(ads),
          timers_(timers),
          adUnitId_(std::move(adUnitId)),
          hintTexts_(std::move(hintTexts)) {}

    // Once per run, from the loading screen.
    void startHints();
    bool timerCounting() const { return timerHint_ && timerHint_->counting(); }

private:
    void onEnterFrame();
    void clickButtonHint();
    void onFailedReceiveAd();
    void onScreenPresented();
    void showHint();

    GameState& state_;
    Stage& stage_;
    AdService& ads_;
    TimerService& timers_;
    std::string adUnitId_;
    HintLookup hintTexts_;
    std::optional<OneShotTimer> timerHint_;
};

}  // namespace pictolock
