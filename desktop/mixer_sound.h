// The game's sound cues on SDL's own audio: the device open only while cues sound, overlapping plays, silence
// without a device.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/asset_store.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace pictolock::desktop {

// An open audio device (and SDL's audio subsystem, with its device-watching thread) wakes the process many
// times a second even while nothing sounds, so the device opens when a cue starts and closes again once two
// looks in a row, `silenceLook` apart, have found nothing sounding and nothing started. When no device can be
// opened the game runs silent for the rest of the run and says so in one line. The cues are short WAV files,
// mixed here (SDL_mixer would bring a dozen decoders' libraries to every start). The sounds it hands out
// must not be played after it has gone.
class MixerSound final : public SoundSystem {
public:
    static constexpr std::chrono::milliseconds silenceLook{750};
    static constexpr int mostPlaysAtOnce = 16;

    // `timers` runs the silence check on the loop.
    MixerSound(AssetStore& assets, TimerService& timers);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    bool deviceOpen() const { return device_ != 0; }
    // No device could be opened; every cue is silent from then on.
    bool silent() const { return silent_; }

    // "WinSound" plays assets/sounds/WinSound.wav. A cue is read on its first play and kept for the run, so
    // making a sound again (every visit to the menu does) never reads it again and never cuts a play.
    std::unique_ptr<Sound> makeSound(std::string_view assetName) override;

    // Starts a cue, opening the device first when it is closed.
    void play(const std::string& assetName);

    // What is sounding: plays started and not yet at their end, and the cues read so far.
    int playsSounding() const;
    std::size_t cuesRead() const { return cues_.size(); }
    // Cuts every play short.
    void stopAll();
    // How many times the device has asked for samples since it opened (for measuring how soon a cue sounds).
    std::uint64_t mixes() const { return mixes_.load(); }

private:
    // A cue as the device plays it: 16-bit stereo samples at the device's rate.
    using Cue = std::vector<Sint16>;
    struct Play {
        const Cue* cue;
        std::size_t next;  // the next sample to mix
    };

    bool open();
    void close();
    void watchForSilence();
    const Cue* cueFor(std::string_view assetName);
    static void mix(void* self, Uint8* stream, int length);

    AssetStore& assets_;
    TimerService& timers_;
    SDL_AudioDeviceID device_ = 0;
    bool silent_ = false;
    bool watching_ = false;
    bool playedSinceLook_ = false;
    bool silentAtLastLook_ = false;
    std::atomic<std::uint64_t> mixes_ = 0;
    // Cleared when this goes, so a silence check still waiting on the loop does nothing.
    std::shared_ptr<MixerSound*> self_ = std::make_shared<MixerSound*>(this);
    // A name that has no playable file keeps an empty cue, so it is not looked for again.
    std::map<std::string, Cue, std::less<>> cues_;
    std::vector<Play> plays_;  // guarded by the device's lock while it is open
};

}  // namespace pictolock::desktop
