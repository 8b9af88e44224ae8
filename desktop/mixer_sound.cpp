// Opening the audio device when a cue starts, reading cues from the asset store, mixing overlapping plays,
// closing the device after a silence.
#include "desktop/mixer_sound.h"

#include <dlfcn.h>

#include <algorithm>
#include <iostream>

namespace pictolock::desktop {
namespace {

constexpr int mixFrequency = 44100;
constexpr int mixChannels = 2;
// 512 frames are 12 ms at 44.1 kHz: a cue starts that soon after its tap.
constexpr int mixChunkFrames = 512;

// A play starts from the cue's beginning; one that is still sounding plays on under the new one.
class CueSound final : public Sound {
public:
    CueSound(MixerSound& owner, std::string_view name) : owner_(owner), name_(name) {}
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
    return std::make_unique<CueSound>(*this, assetName);
}

void MixerSound::play(const std::string& assetName) {
    if (silent_ || !open()) return;
    const Cue* cue = cueFor(assetName);
    if (!cue || cue->empty()) return;
    SDL_LockAudioDevice(device_);
    if (plays_.size() >= static_cast<std::size_t>(mostPlaysAtOnce))
        plays_.erase(plays_.begin());  // the oldest
    plays_.push_back({cue, 0});
    SDL_UnlockAudioDevice(device_);
    playedSinceLook_ = true;
}

int MixerSound::playsSounding() const {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    const int n = static_cast<int>(plays_.size());
    SDL_UnlockAudioDevice(device_);
    return n;
}

void MixerSound::stopAll() {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    plays_.clear();
    SDL_UnlockAudioDevice(device_);
}

bool MixerSound::open() {
    if (device_) return true;
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "pictolock: no sound (" << SDL_GetError() << "); playing silent\n";
        silent_ = true;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = mixFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = mixChannels;
    want.samples = mixChunkFrames;
    want.callback = &MixerSound::mix;
    want.userdata = this;
    // SDL converts to whatever the device takes, so the cues keep the one format they were read in.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
        std::cerr << "pictolock: no audio device (" << SDL_GetError() << "); playing silent\n";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        silent_ = true;
        return false;
    }
    mixes_ = 0;
    plays_.clear();
    SDL_PauseAudioDevice(device_, 0);
    silentAtLastLook_ = false;
    watchForSilence();
    return true;
}

void MixerSound::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    plays_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
        if (!sound->device_) return;
        const bool silent = !sound->playedSinceLook_ && sound->playsSounding() == 0;
        if (silent && sound->silentAtLastLook_) return sound->close();
        sound->silentAtLastLook_ = silent;
        sound->watchForSilence();
    });
}

// The audio thread: the sum of every play, held within the 16-bit range.
void MixerSound::mix(void* self, Uint8* stream, int length) {
    auto& sound = *static_cast<MixerSound*>(self);
    ++sound.mixes_;
    auto* out = reinterpret_cast<Sint16*>(stream);
    const std::size_t samples = static_cast<std::size_t>(length) / sizeof(Sint16);
    std::vector<int> sum(samples, 0);
    for (Play& p : sound.plays_) {
        const std::size_t n = std::min(samples, p.cue->size() - p.next);
        for (std::size_t i = 0; i < n; ++i) sum[i] += (*p.cue)[p.next + i];
        p.next += n;
    }
    for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<Sint16>(std::clamp(sum[i], -32768, 32767));
    std::erase_if(sound.plays_, [](const Play& p) { return p.next >= p.cue->size(); });
}

// Reads a WAV file and turns it into the device's format.
const MixerSound::Cue* MixerSound::cueFor(std::string_view assetName) {
    if (const auto it = cues_.find(assetName); it != cues_.end()) return &it->second;
    Cue cue;
    const auto bytes = assets_.bytes("sounds/" + std::string(assetName) + ".wav");
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 size = 0;
    if (bytes && SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1,
                                &wavFormat, &data, &size)) {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                              mixChannels, mixFrequency) >= 0) {
            std::vector<Uint8> buffer(static_cast<std::size_t>(size) * std::max(cvt.len_mult, 1));
            std::copy(data, data + size, buffer.begin());
            cvt.buf = buffer.data();
            cvt.len = static_cast<int>(size);
            if (SDL_ConvertAudio(&cvt) == 0) {
                cue.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(Sint16));
                std::copy_n(buffer.data(), cue.size() * sizeof(Sint16), reinterpret_cast<Uint8*>(cue.data()));
            }
        }
        SDL_FreeWAV(data);
    }
    return &cues_.emplace(std::string(assetName), std::move(cue)).first->second;
}

}  // namespace pictolock::desktop
