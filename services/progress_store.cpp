// Reading the saved level on every menu entry and writing it the moment it rises.
#include "services/progress_store.h"

#include <cmath>
#include <string>

#include "levels/level_catalogue.h"

namespace pictolock {

void ProgressStore::restoreProgress() {
    open_ = store_.open(progressStoreName);
    const std::optional<double> saved = open_ ? open_->readNumber(progressKey) : std::nullopt;
    // Only a whole level number counts; anything else (0, a fraction, a level that does not exist) is
    // treated as no progress, so the selector never offers a level the game does not have.
    if (!saved || *saved != std::floor(*saved) || *saved < 1 || *saved > levelCount) return;
    const int level = static_cast<int>(*saved);
    stage_.at("levelMenuText").setText(std::to_string(level));
    state_.levelNumberReached = level;
}

void ProgressStore::recordLevelSolved(int solvedLevel) {
    if (state_.levelNumberReached > solvedLevel) return;
    state_.levelNumberReached = solvedLevel + 1;
    if (!open_) return;
    open_->writeNumber(progressKey, state_.levelNumberReached);
    open_->flush();
}

}  // namespace pictolock
