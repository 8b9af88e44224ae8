// The game's sound cues on SDL_mixer: the device open only while cues sound, overlapping plays, silence
// without a device.
#pragma once

#include <SDL_mixer.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/asset_store.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace pictolock::desktop {

// An open audio device (and SDL's audio subsystem, with its device-watching thread) wakes the process many
// times a second even while nothing sounds, so the device opens when a cue starts and closes again once two
// looks in a row, `silenceLook` apart, have found nothing sounding and nothing started. When no device can be
// opened the game runs silent for the rest of the run and says so in one line. The sounds it hands out must
// not be played after it has gone.
class MixerSound final : public SoundSystem {
public:
    static constexpr std::chrono::milliseconds silenceLook{750};

    // `timers` runs the silence check on the loop.
    MixerSound(AssetStore& assets, TimerService& timers);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    bool deviceOpen() const { return mixerOpen_; }
    // No device could be opened; every cue is silent from then on.
    bool silent() const { return silent_; }

    // "WinSound" plays assets/sounds/WinSound.wav. Cues are loaded when the device opens and kept while it
    // is open, so making a sound again (every visit to the menu does) never cuts a play.
    std::unique_ptr<Sound> makeSound(std::string_view assetName) override;

    // Starts a cue, opening the device first when it is closed.
    void play(const std::string& assetName);

private:
    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    using Chunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

    bool open();
    void close();
    void watchForSilence();
    Mix_Chunk* chunkFor(std::string_view assetName);

    AssetStore& assets_;
    TimerService& timers_;
    bool mixerOpen_ = false;
    bool silent_ = false;
    bool watching_ = false;
    bool playedSinceLook_ = false;
    bool silentAtLastLook_ = false;
    // Cleared when this goes, so a silence check still waiting on the loop does nothing.
    std::shared_ptr<MixerSound*> self_ = std::make_shared<MixerSound*>(this);
    // A name that has no playable file keeps an empty chunk, so it is not looked for again.
    std::map<std::string, Chunk, std::less<>> chunks_;
};

}  // namespace pictolock::desktop
