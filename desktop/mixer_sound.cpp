// Opening the mixer, loading cues from the asset store and starting plays on free channels.
#include "desktop/mixer_sound.h"

#include <SDL.h>

namespace pictolock::desktop {
namespace {

constexpr int mixFrequency = 44100;
constexpr int mixChannels = 2;
constexpr int mixChunkFrames = 1024;
constexpr int playChannels = 16;

// A play takes the first free channel, so a cue that is still sounding plays on under the new one.
class ChunkSound final : public Sound {
public:
    explicit ChunkSound(Mix_Chunk* chunk) : chunk_(chunk) {}
    void play() override {
        if (chunk_) Mix_PlayChannel(-1, chunk_, 0);
    }

private:
    Mix_Chunk* chunk_;
};

}  // namespace

MixerSound::MixerSound(AssetStore& assets) : assets_(assets) {
    audioInit_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioInit_) return;
    mixerOpen_ = Mix_OpenAudio(mixFrequency, MIX_DEFAULT_FORMAT, mixChannels, mixChunkFrames) == 0;
    if (mixerOpen_) Mix_AllocateChannels(playChannels);
}

MixerSound::~MixerSound() {
    if (mixerOpen_) {
        Mix_HaltChannel(-1);
        chunks_.clear();
        Mix_CloseAudio();
    }
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Sound> MixerSound::makeSound(std::string_view assetName) {
    return std::make_unique<ChunkSound>(mixerOpen_ ? chunkFor(assetName) : nullptr);
}

Mix_Chunk* MixerSound::chunkFor(std::string_view assetName) {
    if (const auto it = chunks_.find(assetName); it != chunks_.end()) return it->second.get();
    Chunk chunk;
    if (const auto bytes = assets_.bytes("sounds/" + std::string(assetName) + ".wav")) {
        // The mixer decodes into memory of its own, so the bytes need not outlive the load.
        SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (source) chunk.reset(Mix_LoadWAV_RW(source, 1));
    }
    return chunks_.emplace(std::string(assetName), std::move(chunk)).first->second.get();
}

}  // namespace pictolock::desktop
