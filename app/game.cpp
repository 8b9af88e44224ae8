// Making the game and moving between its screens.
#include "app/game.h"

namespace pictolock {

Game::Game(PlatformServices services, Settings settings)
    : stage_(services.stage),
      services_(services),
      settings_(std::move(settings)),
      progress_(services.store, state_, services.stage),
      hints_(state_, services.stage, services.ads, services.timers, settings_.adUnitId, hintText),
      analytics_(services.analytics) {
    designControls(stage_, catalogue_);
}

Game::~Game() {
    services_.loading.setListener(nullptr);
}

void Game::launch() {
    enterScreen(ScreenId::loading());
}

void Game::showScreen(std::string_view label) {
    if (const auto target = ScreenId::fromLabel(label)) enterScreen(*target);
}

void Game::enterScreen(ScreenId screen) {
    stage_.setScreen(screen.name());
    screen_ = screen;
    if (screen == ScreenId::loading()) {
        enterLoading();
    } else if (screen == ScreenId::intro()) {
        enterIntro();
    } else if (screen == ScreenId::menu()) {
        enterMenu();
    } else if (screen == ScreenId::theEnd()) {
        enterTheEnd();
    } else {
        enterLevel(*catalogue_.levelByNumber(screen.levelNumber()));
    }
}

}  // namespace pictolock
