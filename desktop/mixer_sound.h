// The game's sound cues on SDL_mixer: loaded once and kept, plays that overlap, silence without a device.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/asset_store.h"
#include "platform/sound.h"

namespace pictolock::desktop {

// Opens the audio device for the whole run. Without one the game runs silent: every sound it makes does
// nothing when played. The sounds it hands out must not be played after it has gone.
class MixerSound final : public SoundSystem {
public:
    explicit MixerSound(AssetStore& assets);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    bool available() const { return mixerOpen_; }

    // "WinSound" plays assets/sounds/WinSound.wav. The cue is loaded on first use and kept until the end,
    // so making it again (every visit to the menu does) never frees a chunk and never cuts a play.
    std::unique_ptr<Sound> makeSound(std::string_view assetName) override;

private:
    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    using Chunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

    Mix_Chunk* chunkFor(std::string_view assetName);

    AssetStore& assets_;
    bool audioInit_ = false;
    bool mixerOpen_ = false;
    // A name that has no playable file keeps an empty chunk, so it is not looked for again.
    std::map<std::string, Chunk, std::less<>> chunks_;
};

}  // namespace pictolock::desktop
