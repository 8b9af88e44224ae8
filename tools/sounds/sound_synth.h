// Synthesises the game's three sound cues and encodes them as the 16-bit mono WAV files the game ships.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pictolock::soundsynth {

inline constexpr int sampleRate = 44100;

// Every cue is computed with plain double arithmetic, std::sin, std::cos and std::exp, and a fixed-seed
// integer generator where it wants chance, so each one comes out sample for sample the same on every run.

// The chime of a right code: three quick rising bell notes, about half a second.
std::vector<std::int16_t> winSound();
// The buzz of a wrong code: two low falling tones, a little over 0.4 s.
std::vector<std::int16_t> errorSound();
// The fanfare of the last level solved: a rising arpeggio into a held, shimmering major chord, about 3 s.
std::vector<std::int16_t> totalWinSound();

// The bytes of a RIFF/WAVE file holding the samples: PCM, 16-bit little-endian, sampleRate Hz, one channel.
std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples);

struct Cue {
    std::string_view assetName;  // the name the game plays it by; its file is assetName + ".wav"
    std::vector<std::int16_t> (*synthesise)();
};

// The cues the game plays, in a fixed order.
std::span<const Cue> allCues();

}  // namespace pictolock::soundsynth
