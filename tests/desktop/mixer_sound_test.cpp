// The sound cues: the device open only while cues sound, overlapping plays, silence without a device, really
// mixed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "desktop/mixer_sound.h"
#include "frontend/loop_clock.h"

namespace pictolock::desktop {
namespace {

using frontend::LoopTimers;
using frontend::VirtualLoopClock;

// Each test picks SDL's audio driver before the sound system opens the device; the one before comes back
// after.
class MixerSoundTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) previousDriver_ = driver;
    }
    void TearDown() override {
        if (previousDriver_) {
            setenv("SDL_AUDIODRIVER", previousDriver_->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        unsetenv("SDL_DISKAUDIOFILE");
    }
    static void useDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

    // Lets the loop's clock run on to the sound system's next look for silence.
    void afterSilence() {
        clock_.advanceTo(clock_.now() + MixerSound::silenceLook);
        timers_.fireDue();
    }

    AssetStore assets_{PICTOLOCK_SOURCE_ASSET_DIR};
    VirtualLoopClock clock_;
    LoopTimers timers_{clock_};

private:
    std::optional<std::string> previousDriver_;
};

TEST_F(MixerSoundTest, ACueMadeAgainIsReadOnceAndPlaysOverTheOneStillSounding) {
    useDriver("dummy");
    MixerSound sound(assets_, timers_);
    for (const char* cue : {"ErrorSound", "WinSound"}) EXPECT_NO_THROW(sound.makeSound(cue)->play());
    ASSERT_TRUE(sound.deviceOpen()) << SDL_GetError();
    sound.stopAll();

    // The menu makes its cues ready on every visit: the old sound goes while its play is still going on.
    auto fanfare = sound.makeSound("TotalWinSound");
    fanfare->play();
    fanfare = sound.makeSound("TotalWinSound");
    fanfare->play();
    EXPECT_EQ(sound.playsSounding(), 2)
        << "the first play is neither cut by the second nor by letting go of its sound";
    EXPECT_EQ(sound.cuesRead(), 3u) << "each cue is read once";
}

TEST_F(MixerSoundTest, TheDeviceOpensWithTheFirstCueAndClosesOnlyAfterASilence) {
    useDriver("dummy");
    MixerSound sound(assets_, timers_);
    auto cue = sound.makeSound("ErrorSound");
    EXPECT_FALSE(sound.deviceOpen()) << "a game that makes no sound opens no device";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nor starts SDL's audio, whose thread watches for devices";

    cue->play();
    ASSERT_TRUE(sound.deviceOpen()) << SDL_GetError();
    afterSilence();
    EXPECT_TRUE(sound.deviceOpen()) << "a cue played since the last look keeps the device";
    cue->play();
    afterSilence();
    EXPECT_TRUE(sound.deviceOpen());
    sound.stopAll();
    afterSilence();
    EXPECT_TRUE(sound.deviceOpen()) << "a silence must last from one look to the next";
    afterSilence();
    EXPECT_FALSE(sound.deviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    cue->play();
    EXPECT_TRUE(sound.deviceOpen()) << "the next cue opens it again";
    EXPECT_EQ(sound.playsSounding(), 1);
}

TEST_F(MixerSoundTest, ANameWithoutASoundFilePlaysNothing) {
    useDriver("dummy");
    MixerSound sound(assets_, timers_);
    for (const char* name : {"NoSuchSound", "../sounds/WinSound", ""}) {
        sound.makeSound(name)->play();
        ASSERT_TRUE(sound.deviceOpen()) << SDL_GetError();
        EXPECT_EQ(sound.playsSounding(), 0) << name;
    }
}

TEST_F(MixerSoundTest, WithoutAnAudioDeviceTheGameRunsSilentAndSaysSoOnce) {
    useDriver("no-such-audio-driver");
    {
        MixerSound silent(assets_, timers_);
        auto cue = silent.makeSound("WinSound");
        ASSERT_NE(cue, nullptr);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(cue->play());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(silent.silent());
        EXPECT_FALSE(silent.deviceOpen());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing is left half open";
    }
    useDriver("dummy");
    MixerSound sound(assets_, timers_);
    sound.makeSound("WinSound")->play();
    EXPECT_TRUE(sound.deviceOpen()) << SDL_GetError();
}

// SDL's disk driver writes the mixed output to a file in step with the real clock: the cue's samples must
// turn up in it after the play, and only silence before.
TEST_F(MixerSoundTest, APlayMixesTheCuesSamplesIntoTheOutput) {
    const std::filesystem::path out = std::filesystem::path(testing::TempDir()) /
                                      ("pictolock-mixed-output-" + std::to_string(getpid()) + ".raw");
    std::filesystem::remove(out);
    useDriver("disk");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    MixerSound sound(assets_, timers_);
    sound.makeSound("NoSuchSound")->play();  // opens the device and plays nothing
    if (!sound.deviceOpen()) GTEST_SKIP() << "no disk audio driver here: " << SDL_GetError();

    std::string output;  // what the driver has written so far
    const auto audible = [&output] {
        return std::any_of(output.begin(), output.end(), [](char b) { return b != 0; });
    };
    // Reads the output as it grows, a bounded while, until `done` is satisfied.
    const auto waitFor = [&](auto done) {
        for (int turn = 0; turn < 250; ++turn) {
            std::ifstream in(out, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(output.size()));
            output.append(std::istreambuf_iterator<char>(in), {});
            if (done()) return true;
            SDL_Delay(20);
        }
        return false;
    };

    ASSERT_TRUE(waitFor([&output] { return !output.empty(); })) << "the mixer writes output";
    EXPECT_FALSE(audible()) << "before any play the output is silent";
    sound.makeSound("ErrorSound")->play();
    EXPECT_TRUE(waitFor(audible)) << "the cue reaches the output";
    std::filesystem::remove(out);
}

}  // namespace
}  // namespace pictolock::desktop
