// The game-wide state that every screen shares, with its values at launch.
#pragma once

#include <optional>

namespace pictolock {

struct GameState {
    int currentLevel = 0;        // the level on screen, 1 to 33; 0 on every other screen
    bool levelChanged = false;   // the hint controls still have to catch up with a screen entry
    int levelNumberReached = 0;  // the highest level the selector offers; 0 means no progress
    bool soundOn = false;
    bool adReceived = false;  // the last hint request ended with an advertisement on screen
    // Index of symbolic wheel 1 to 4 in its alphabet; no value until a symbolic level sets it.
    std::optional<int> counter1, counter2, counter3, counter4;

    std::optional<int>& counter(int position) {
        switch (position) {
            case 1: return counter1;
            case 2: return counter2;
            case 3: return counter3;
            default: return counter4;
        }
    }
    const std::optional<int>& counter(int position) const {
        return const_cast<GameState&>(*this).counter(position);
    }
};

}  // namespace pictolock
