// The game's sound cues, built note by note from sine partials, and the WAV encoding they are shipped in.
#include "tools/sounds/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace pictolock::soundsynth {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;
constexpr double secondsPerSample = 1.0 / sampleRate;
// The loudest sample of every cue sits at -1.5 dBFS (10^(-1.5/20)), a little headroom below full scale.
constexpr double peakLevel = 0.8413951416451951;
constexpr double fullScale = 32767.0;

// Note frequencies in Hz, equal temperament with A4 at 440 Hz, written out so no pow() is involved.
constexpr double noteD3 = 146.83;
constexpr double noteG3 = 196.00;
constexpr double noteC4 = 261.63;
constexpr double noteC5 = 523.25;
constexpr double noteE5 = 659.26;
constexpr double noteG5 = 783.99;
constexpr double noteA5 = 880.00;
constexpr double noteCSharp6 = 1108.73;
constexpr double noteC6 = 1046.50;
constexpr double noteE6 = 1318.51;
constexpr double noteC7 = 2093.00;
constexpr double noteE7 = 2637.02;
constexpr double noteG7 = 3135.96;

using Buffer = std::vector<double>;

std::size_t sampleAt(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

double secondsAt(std::size_t sample) {
    return static_cast<double>(sample) * secondsPerSample;
}

// Rises smoothly from 0 to 1 as x goes from 0 to 1 (half a cosine): attacks and fades that never click.
double smoothRise(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(pi * x);
}

// Keeps an oscillator's phase, counted in cycles, within one cycle so that it stays exact over long notes.
double wrapCycles(double cycles) {
    return cycles - std::floor(cycles);
}

// One partial of a struck note: its frequency as a multiple of the note's, its level, and how long it rings
// as a share of the note's own ring time.
struct Partial {
    double ratio;
    double level;
    double ringShare;
};

// A soft bell: the fundamental with a few weaker harmonics that die away sooner; the top one is stretched a
// little sharp, as on a real bell, which gives the ring its sparkle.
constexpr std::array<Partial, 4> bellPartials{{
    {1.0, 1.0, 1.0},
    {2.0, 0.32, 0.55},
    {3.0, 0.12, 0.35},
    {4.07, 0.05, 0.22},
}};

struct BellNote {
    double startSeconds;
    double frequency;
    double level;
    double ringSeconds;  // time for the fundamental to fall to 1/e
};

// Strikes a bell note into the mix: a 3 ms rise, then every partial decays exponentially until the mix ends.
void strikeBell(Buffer& mix, const BellNote& note) {
    constexpr double attackSeconds = 0.003;
    const std::size_t first = sampleAt(note.startSeconds);
    for (std::size_t i = first; i < mix.size(); ++i) {
        const double t = secondsAt(i - first);
        double sum = 0.0;
        for (const Partial& partial : bellPartials) {
            const double decay = std::exp(-t / (note.ringSeconds * partial.ringShare));
            sum += partial.level * decay * std::sin(twoPi * note.frequency * partial.ratio * t);
        }
        mix[i] += note.level * smoothRise(t / attackSeconds) * sum;
    }
}

// The harmonics of the wrong-code buzz, falling off steeply so that it hums rather than rasps; the odd ones
// stand a little above the even ones, which gives it a hollow, reedy colour.
constexpr std::array<double, 10> buzzHarmonics{1.0, 0.40, 0.36, 0.17, 0.15, 0.07, 0.06, 0.03, 0.025, 0.012};

struct BuzzTone {
    double startSeconds;
    double durationSeconds;
    double fromFrequency;
    double toFrequency;
    double level;
};

// Plays a buzz tone into the mix: a 6 ms rise, a pitch that sags towards toFrequency, a slow decay and a
// 40 ms release that brings it back to silence before the next tone.
void playBuzz(Buffer& mix, const BuzzTone& tone) {
    constexpr double attackSeconds = 0.006;
    constexpr double releaseSeconds = 0.04;
    constexpr double decaySeconds = 0.3;
    const std::size_t first = sampleAt(tone.startSeconds);
    const std::size_t last = std::min(mix.size(), first + sampleAt(tone.durationSeconds));
    double cycles = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        const double t = secondsAt(i - first);
        const double progress = t / tone.durationSeconds;
        const double frequency =
            tone.fromFrequency + (tone.toFrequency - tone.fromFrequency) * smoothRise(progress);
        double sum = 0.0;
        for (std::size_t k = 0; k < buzzHarmonics.size(); ++k) {
            sum += buzzHarmonics[k] * std::sin(twoPi * wrapCycles(static_cast<double>(k + 1) * cycles));
        }
        const double envelope = smoothRise(t / attackSeconds) *
                                smoothRise((tone.durationSeconds - t) / releaseSeconds) *
                                std::exp(-t / decaySeconds);
        mix[i] += tone.level * envelope * sum;
        cycles = wrapCycles(cycles + frequency * secondsPerSample);
    }
}

// The warm harmonics of a held chord note in the fanfare.
constexpr std::array<double, 5> chordHarmonics{1.0, 0.42, 0.2, 0.1, 0.05};

struct ChordNote {
    double startSeconds;
    double frequency;
    double level;
};

// Holds a chord note until the mix ends. Two voices a hair apart in pitch beat slowly against each other and
// a gentle vibrato grows in after the attack: together they make the chord shimmer. The note blooms at its
// start, settles, and then sinks slowly; the cue's own fade takes it out.
void holdChordNote(Buffer& mix, const ChordNote& note) {
    constexpr double attackSeconds = 0.06;
    constexpr double detune = 0.0009;
    constexpr double vibratoHz = 5.0;
    constexpr double vibratoDepth = 0.002;
    const std::size_t first = sampleAt(note.startSeconds);
    double cyclesHigh = 0.0;
    double cyclesLow = 0.0;
    for (std::size_t i = first; i < mix.size(); ++i) {
        const double t = secondsAt(i - first);
        double sum = 0.0;
        for (std::size_t k = 0; k < chordHarmonics.size(); ++k) {
            const double multiple = static_cast<double>(k + 1);
            sum += chordHarmonics[k] * (std::sin(twoPi * wrapCycles(multiple * cyclesHigh)) +
                                        std::sin(twoPi * wrapCycles(multiple * cyclesLow)));
        }
        const double bloom = 0.7 + 0.3 * std::exp(-t / 0.3);
        const double envelope = smoothRise(t / attackSeconds) * bloom * std::exp(-t / 4.0);
        mix[i] += note.level * 0.5 * envelope * sum;
        const double vibrato =
            1.0 + vibratoDepth * smoothRise((t - 0.25) / 0.5) * std::sin(twoPi * vibratoHz * t);
        const double frequency = note.frequency * vibrato;
        cyclesHigh = wrapCycles(cyclesHigh + frequency * (1.0 + detune) * secondsPerSample);
        cyclesLow = wrapCycles(cyclesLow + frequency * (1.0 - detune) * secondsPerSample);
    }
}

// A small linear congruential generator with a fixed seed: the fanfare's sparkles fall at the same moments
// on every run.
class SparkleDice {
public:
    explicit SparkleDice(std::uint32_t seed) : state_(seed) {}

    // A number in [0, 1).
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t state_;
};

// Turns a mix into the cue's samples: removes any DC offset with a gentle 10 Hz high-pass, fades in over the
// first 2 ms from silence and out over the last fadeOutSeconds to silence, brings the loudest sample to
// -1.5 dBFS and rounds to 16 bits. The first and the last sample are exactly zero.
std::vector<std::int16_t> finish(Buffer mix, double fadeOutSeconds) {
    constexpr double highPassPole = 1.0 - twoPi * 10.0 / sampleRate;
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (double& sample : mix) {
        const double out = sample - previousIn + highPassPole * previousOut;
        previousIn = sample;
        previousOut = out;
        sample = out;
    }

    const std::size_t fadeIn = sampleAt(0.002);
    const std::size_t fadeOut = sampleAt(fadeOutSeconds);
    const std::size_t count = mix.size();
    for (std::size_t i = 0; i < fadeIn && i < count; ++i) {
        mix[i] *= smoothRise(static_cast<double>(i) / static_cast<double>(fadeIn));
    }
    for (std::size_t i = 0; i < fadeOut && i < count; ++i) {
        mix[count - 1 - i] *= smoothRise(static_cast<double>(i) / static_cast<double>(fadeOut));
    }

    double peak = 0.0;
    for (double sample : mix) peak = std::max(peak, std::abs(sample));
    const double gain = peak > 0.0 ? peakLevel * fullScale / peak : 0.0;

    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const long rounded = std::lround(mix[i] * gain);
        samples[i] = static_cast<std::int16_t>(std::clamp(rounded, -32767L, 32767L));
    }
    if (count > 0) {
        samples.front() = 0;
        samples.back() = 0;
    }
    return samples;
}

void appendBytes(std::vector<std::uint8_t>& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xffu));
}

constexpr std::array<Cue, 3> cues{{
    {"ErrorSound", &errorSound},
    {"WinSound", &winSound},
    {"TotalWinSound", &totalWinSound},
}};

}  // namespace

std::vector<std::int16_t> winSound() {
    // A major triad climbing A5, C#6, E6, one note every 70 ms; the top note rings longest.
    Buffer mix(sampleAt(0.55), 0.0);
    strikeBell(mix, {0.005, noteA5, 0.75, 0.13});
    strikeBell(mix, {0.075, noteCSharp6, 0.85, 0.14});
    strikeBell(mix, {0.145, noteE6, 1.0, 0.17});
    return finish(std::move(mix), 0.08);
}

std::vector<std::int16_t> errorSound() {
    // G3 sagging to a little under itself, then a longer, lower D3 sagging further: "uh-oh", softly.
    Buffer mix(sampleAt(0.43), 0.0);
    playBuzz(mix, {0.005, 0.17, noteG3, noteG3 * 0.97, 1.0});
    playBuzz(mix, {0.195, 0.23, noteD3, noteD3 * 0.95, 1.0});
    return finish(std::move(mix), 0.01);
}

std::vector<std::int16_t> totalWinSound() {
    Buffer mix(sampleAt(3.2), 0.0);

    // The arpeggio: C5, E5, G5, C6 struck 120 ms apart, each left ringing into the chord.
    const std::array<double, 4> arpeggio{noteC5, noteE5, noteG5, noteC6};
    for (std::size_t i = 0; i < arpeggio.size(); ++i) {
        strikeBell(mix, {0.005 + 0.12 * static_cast<double>(i), arpeggio[i], 0.5, 0.45});
    }

    // The chord lands on C major with C4 beneath, marked by a bright bell on C6 and E6.
    constexpr double chordStart = 0.5;
    holdChordNote(mix, {chordStart, noteC4, 0.30});
    holdChordNote(mix, {chordStart, noteC5, 0.22});
    holdChordNote(mix, {chordStart, noteE5, 0.18});
    holdChordNote(mix, {chordStart, noteG5, 0.18});
    holdChordNote(mix, {chordStart, noteC6, 0.10});
    strikeBell(mix, {chordStart, noteC6, 0.35, 0.6});
    strikeBell(mix, {chordStart, noteE6, 0.25, 0.5});

    // Sparkles: faint high bells on the chord's own notes two octaves up, scattered over the held chord.
    const std::array<double, 3> sparkleNotes{noteC7, noteE7, noteG7};
    SparkleDice dice(0x5eed1234u);
    for (int i = 0; i < 16; ++i) {
        const double start = 0.65 + 1.6 * dice.next();
        const auto pick = static_cast<std::size_t>(dice.next() * static_cast<double>(sparkleNotes.size()));
        const double level = 0.05 + 0.06 * dice.next();
        strikeBell(mix, {start, sparkleNotes[std::min(pick, sparkleNotes.size() - 1)], level, 0.12});
    }

    // The last 1.2 s fade the whole chord gently away.
    return finish(std::move(mix), 1.2);
}

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples) {
    constexpr std::uint32_t channels = 1;
    constexpr std::uint32_t bytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    appendBytes(out, "RIFF");
    appendLittleEndian(out, 36 + dataBytes, 4);
    appendBytes(out, "WAVE");

    appendBytes(out, "fmt ");
    appendLittleEndian(out, 16, 4);                                      // size of this chunk
    appendLittleEndian(out, 1, 2);                                       // PCM
    appendLittleEndian(out, channels, 2);                                // mono
    appendLittleEndian(out, sampleRate, 4);                              // frames per second
    appendLittleEndian(out, sampleRate * channels * bytesPerSample, 4);  // bytes per second
    appendLittleEndian(out, channels * bytesPerSample, 2);               // bytes per frame
    appendLittleEndian(out, 8 * bytesPerSample, 2);                      // bits per sample

    appendBytes(out, "data");
    appendLittleEndian(out, dataBytes, 4);
    for (std::int16_t sample : samples) {
        appendLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

std::span<const Cue> allCues() {
    return cues;
}

}  // namespace pictolock::soundsynth
