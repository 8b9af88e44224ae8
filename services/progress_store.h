// Saved progress: the highest level the player may select, kept in the local store across runs.
#pragma once

#include <memory>

#include "services/game_state.h"
#include "platform/key_value_store.h"
#include "ui/control_model.h"

namespace pictolock {

inline constexpr const char* progressStoreName = "savedLevelSharedObject";
inline constexpr const char* progressKey = "savedLevel";

class ProgressStore {
public:
    ProgressStore(KeyValueStore& store, GameState& state, Stage& stage)
        : store_(store), state_(state), stage_(stage) {}

    // Opens the store and, when it holds a saved level, puts it into the selector and the game state.
    void restoreProgress();
    // A right code on level `solvedLevel`: raises the progress past it and saves it at once.
    void recordLevelSolved(int solvedLevel);

private:
    KeyValueStore& store_;
    GameState& state_;
    Stage& stage_;
    std::unique_ptr<KeyValueHandle> open_;
};

}  // namespace pictolock
