// Sound playback: short effects made from the game's sound assets, started from their beginning.
#pragma once

#include <memory>
#include <string_view>

namespace pictolock {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts the effect from its beginning and returns at once; plays may overlap, the same sound's too.
    virtual void play() = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Makes a sound from an asset ("ErrorSound", "WinSound", "TotalWinSound"). Letting go of a sound
    // must not cut a play of it that is still going on.
    virtual std::unique_ptr<Sound> makeSound(std::string_view assetName) = 0;
};

}  // namespace pictolock
