// The game: one event-driven object that owns the state and every screen's entry action and tap handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/screen_id.h"
#include "app/settings.h"
#include "levels/level_catalogue.h"
#include "platform/platform_services.h"
#include "services/analytics_reporter.h"
#include "services/game_state.h"
#include "services/hint_controller.h"
#include "services/progress_store.h"

namespace pictolock {

// Frames of the designed animations; at 60 ticks a second the intro lasts two seconds.
inline constexpr int introFrameCount = 120;
inline constexpr int infoPageFrameCount = 12;
inline constexpr int shadowFrameCount = 12;

// Builds every control of the game on the stage: the shared ones and the own controls of each screen.
void designControls(Stage& stage, const LevelCatalogue& catalogue);

class Game : private LoadingListener {
public:
    Game(PlatformServices services, Settings settings);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    // Shows the loading screen and runs its entry action.
    void launch();

    // Moves to the screen of `label` and runs its entry action; a label that names no screen changes nothing.
    void showScreen(std::string_view label);

    const GameState& state() const { return state_; }
    ScreenId currentScreen() const { return screen_; }
    const LevelCatalogue& catalogue() const { return catalogue_; }
    const std::string& bufferText() const { return bufferText_; }
    bool hintTimerCounting() const { return hints_.timerCounting(); }

private:
    void enterScreen(ScreenId screen);

    // Start-up: the loading screen and the intro.
    void enterLoading();
    void loadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) override;
    void loadComplete() override;
    void enterIntro();
    void nextFrameMenu();

    // The main menu and its level selector.
    void enterMenu();
    void buttonMenuClick();
    void buttonStartClick();
    void buttonExitClick();
    void arrowLeftLevelClick();
    void arrowRightLevelClick();
    void buttonGetFullVersionMenuClick();

    // Sound cues and the sound switch.
    void makeSoundsReady();
    static void playIfReady(const std::unique_ptr<Sound>& sound);
    void buttonSoundOnClick();
    void buttonSoundOffClick();
    void showSwitchFromSoundOn();

    // The info overlay and its links.
    void buttonInfoClick();
    void buttonInfoMenuClick();
    void goFacebookInfoPage();
    void goTwitterInfoPage();
    void goVkontakteInfoPage();
    void goMoreGames();
    void buttonGetFullVersionInfoPage();

    // The info page's switch for sharing anonymous usage reports.
    void showUsageSwitch();
    void buttonShareUsageOffClick();
    void buttonShareUsageOnClick();

    // The levels.
    void enterLevel(const LevelSpec& level);
    void submitCode(const LevelSpec& level);
    CodeWheel wheel(const LevelSpec& level, int position);

    // The end screen.
    void enterTheEnd();
    void buttonGetFullVersionClick();

    Stage& stage_;
    PlatformServices services_;
    Settings settings_;
    LevelCatalogue catalogue_;
    GameState state_;
    ScreenId screen_ = ScreenId::loading();
    std::string bufferText_;
    double loadingFraction_ = 0.0;
    std::unique_ptr<Sound> errSound_, winSound_, totalWinSound_;
    ProgressStore progress_;
    HintController hints_;
    AnalyticsReporter analytics_;
};

}  // namespace pictolock
