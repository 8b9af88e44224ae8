// Start-up: the loading screen with its bar and percentage, then the intro animation that leads to the menu.
#include "app/game.h"

namespace pictolock {

namespace {

// The whole part of 100 * part / total for 0 <= part <= total, exact for every 64-bit total: the loaded
// bytes are added up a hundred times, and each time the sum reaches the total it counts one per cent and
// the total is taken off, so nothing is ever multiplied past 64 bits.
std::uint64_t wholePercent(std::uint64_t part, std::uint64_t total) {
    std::uint64_t percent = 0;
    std::uint64_t sum = 0;  // always below the total
    for (int i = 0; i < 100; ++i) {
        if (sum >= total - part) {
            sum -= total - part;
            ++percent;
        } else {
            sum += part;
        }
    }
    return percent;
}

}  // namespace

void Game::enterLoading() {
    state_.currentLevel = 0;
    state_.levelChanged = false;
    hints_.startHints();
    analytics_.startAnalytics(settings_.trackingId);
    services_.loading.setListener(this);
}

void Game::loadProgress(std::uint64_t bytesLoaded, std::uint64_t bytesTotal) {
    // A report without a total says nothing about how far loading has come: the bar stays as it is.
    if (bytesTotal == 0) return;
    const std::uint64_t loaded = std::min(bytesLoaded, bytesTotal);
    loadingFraction_ = static_cast<double>(loaded) / static_cast<double>(bytesTotal);
    stage_.at("c_preloader/bar").setScaleX(loadingFraction_);
    // Whole per cent, never rounded up: 45.6 % shows "45%". Counted in integers so 29 % stays 29.
    const std::uint64_t percent = wholePercent(loaded, bytesTotal);
    stage_.at("c_preloader/txtloading").setText(std::to_string(percent) + "%");
}

void Game::loadComplete() {
    services_.loading.setListener(nullptr);
    showScreen("Name");
}

void Game::enterIntro() {
    stage_.at("nameMC").attachTick("nextFrameMenu", [this] { nextFrameMenu(); });
}

void Game::nextFrameMenu() {
    Control& intro = stage_.at("nameMC");
    if (intro.currentFrame() != intro.frameCount()) return;
    intro.detachTick("nextFrameMenu");
    showScreen("Menu");
}

}  // namespace pictolock
