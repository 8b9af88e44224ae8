// Opening the mixer when a cue starts, loading cues from the asset store, closing it after a silence.
#include "desktop/mixer_sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <iostream>

namespace pictolock::desktop {
namespace {

constexpr int mixFrequency = 44100;
constexpr int mixChannels = 2;
// 512 frames are 12 ms at 44.1 kHz: a cue starts that soon after its tap.
constexpr int mixChunkFrames = 512;
constexpr int playChannels = 16;

// A play takes the first free channel, so a cue that is still sounding plays on under the new one.
class ChunkSound final : public Sound {
public:
    ChunkSound(MixerSound& owner, std::string_view name) : owner_(owner), name_(name) {}
    void play() override { owner_.play(name_); }

private:
    MixerSound& owner_;
    std::string name_;
};

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes several lines of its own to standard error when there is no sound card; the game
// says it once, itself. SDL loads the library by name when its audio starts and then shares this copy.
void quietenAlsa() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaMessage);
}

}  // namespace

MixerSound::MixerSound(AssetStore& assets, TimerService& timers) : assets_(assets), timers_(timers) {}

MixerSound::~MixerSound() {
    *self_ = nullptr;
    close();
}

std::unique_ptr<Sound> MixerSound::makeSound(std::string_view assetName) {
    return std::make_unique<ChunkSound>(*this, assetName);
}

void MixerSound::play(const std::string& assetName) {
    if (silent_ || !open()) return;
    if (Mix_Chunk* chunk = chunkFor(assetName)) {
        Mix_PlayChannel(-1, chunk, 0);
        playedSinceLook_ = true;
    }
}

bool MixerSound::open() {
    if (mixerOpen_) return true;
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "pictolock: no sound (" << SDL_GetError() << "); playing silent\n";
        silent_ = true;
        return false;
    }
    if (Mix_OpenAudio(mixFrequency, MIX_DEFAULT_FORMAT, mixChannels, mixChunkFrames) != 0) {
        std::cerr << "pictolock: no audio device (" << Mix_GetError() << "); playing silent\n";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        silent_ = true;
        return false;
    }
    Mix_AllocateChannels(playChannels);
    mixerOpen_ = true;
    silentAtLastLook_ = false;
    watchForSilence();
    return true;
}

void MixerSound::close() {
    if (!mixerOpen_) return;
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen_ = false;
}

// Every so often while the device is open: once two looks running have found it silent, it goes.
void MixerSound::watchForSilence() {
    if (watching_) return;
    watching_ = true;
    playedSinceLook_ = false;
    timers_.fireOnceAfter(silenceLook, [self = self_] {
        MixerSound* sound = *self;
        if (!sound) return;
        sound->watching_ = false;
        if (!sound->mixerOpen_) return;
        const bool silent = !sound->playedSinceLook_ && Mix_Playing(-1) == 0;
        if (silent && sound->silentAtLastLook_) return sound->close();
        sound->silentAtLastLook_ = silent;
        sound->watchForSilence();
    });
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
