// The shipped sound cues: the generator's exact output, well-formed WAV, the right length, loud, no clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sounds/sound_synth.h"

namespace pictolock::soundsynth {
namespace {

// Checks the sound files in the asset folder against the generator and against limits on format,
// length, loudness and edges. The table of expected cues drives the tests: for a cue, the file is
// read as raw bytes, then either compared with freshly encoded output or parsed into samples and
// measured. The parser shares no code with the encoder, so a mistake in the encoder's layout
// cannot hide itself. Parsing reports the first fault as text, and tests that measure samples must
// find that text empty before they trust the numbers.
struct CueExpectation {
    std::string name;
    double minSeconds;
    double maxSeconds;
};

// Every cue the game plays, with how long it may last at its moment in play.
const std::vector<CueExpectation> cueTable{
    {"WinSound", 0.3, 0.8},
    {"ErrorSound", 0.2, 0.8},
    {"TotalWinSound", 2.0, 4.0},
};

// Also serves as the divisor for durations and as the base of the edge length, so changing it
// shifts those checks as well.
constexpr std::uint32_t expectedRate = 44100;

std::string assetPath(const std::string& name) {
    // PICTOLOCK_ASSET_DIR has to be defined by the build as a string.
    return std::string(PICTOLOCK_ASSET_DIR) + "/sounds/" + name + ".wav";
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// that. Binary mode keeps the bytes from being translated on platforms that treat line ends
// specially.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A WAV file as read here, independently of the generator's encoder. `problem` names the first thing wrong
// with its layout, or is empty.
struct WavFile {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::int16_t> samples;
    std::string problem;
};

// Starts at the highest byte and shifts the lower ones in, so the bytes 44 AC 00 00 become
// 0x0000AC44, which is 44100. There is no bounds check: the caller must know that `count` bytes,
// at most four, exist from `at` on.
std::uint32_t readLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// The length test comes first and stops the comparison from reading past the end. With fewer than
// four bytes left the answer is false.
bool hasTag(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* tag) {
    return at + 4 <= bytes.size() &&
           std::equal(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Walks the RIFF chunks: the RIFF size must cover the file exactly, a "fmt " chunk must come before the
// "data" chunk, and the data chunk's length must fit the file and hold whole 16-bit samples.
WavFile parseWav(const std::vector<std::uint8_t>& bytes) {
    WavFile wav;
    if (bytes.size() < 12 || !hasTag(bytes, 0, "RIFF") || !hasTag(bytes, 8, "WAVE")) {
        wav.problem = "no RIFF/WAVE header";
        return wav;
    }
    // The size field leaves out the tag and the field itself, eight bytes together, so a file of
    // 1044 bytes must say 1036.
    if (readLittleEndian(bytes, 4, 4) != bytes.size() - 8) {
        wav.problem = "RIFF size does not match the file size";
        return wav;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    // Eight bytes are the tag and the size of a chunk; with fewer left there is no further chunk
    // to read.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = readLittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // Compares by subtraction so that a huge size cannot overflow an addition. The loop
        // condition guarantees that `body` is not past the end, so the difference cannot wrap
        // below zero.
        if (size > bytes.size() - body) {
            wav.problem = "a chunk runs past the end of the file";
            return wav;
        }
        if (hasTag(bytes, at, "fmt ")) {
            // The fields read below fill 16 bytes. A longer fmt chunk is accepted and its extra
            // bytes are skipped.
            if (size < 16) {
                wav.problem = "fmt chunk too short";
                return wav;
            }
            wav.format = static_cast<std::uint16_t>(readLittleEndian(bytes, body, 2));
            wav.channels = static_cast<std::uint16_t>(readLittleEndian(bytes, body + 2, 2));
            wav.rate = readLittleEndian(bytes, body + 4, 4);
            wav.byteRate = readLittleEndian(bytes, body + 8, 4);
            wav.blockAlign = static_cast<std::uint16_t>(readLittleEndian(bytes, body + 12, 2));
            wav.bitsPerSample = static_cast<std::uint16_t>(readLittleEndian(bytes, body + 14, 2));
            haveFormat = true;
        } else if (hasTag(bytes, at, "data")) {
            if (!haveFormat) {
                wav.problem = "data chunk before the fmt chunk";
                return wav;
            }
            if (size % 2 != 0) {
                wav.problem = "data chunk holds a half sample";
                return wav;
            }
            for (std::size_t i = 0; i < size; i += 2) {
                // The cast restores the sign: the bytes FF FF read as 65535 and become -1.
                wav.samples.push_back(static_cast<std::int16_t>(readLittleEndian(bytes, body + i, 2)));
            }
            // Parsing ends with the first data chunk, and chunks after it are not looked at.
            return wav;
        }
        // After a last chunk of odd length without its padding byte, `at` ends one past the file
        // size, and the loop condition ends the walk.
        at = body + size + (size % 2);  // chunks are padded to an even length
    }
    wav.problem = "no data chunk";
    return wav;
}

double seconds(const WavFile& wav) {
    // Divides by the expected rate, not the one in the header, and counts each sample as one
    // moment, which holds for mono. 22050 samples make 0.5 seconds; a wrong header rate or channel
    // count is left to the format test.
    return static_cast<double>(wav.samples.size()) / expectedRate;
}

// Levels in dB relative to full scale, 32768.
double dbfs(double amplitude) {
    // The floor of 1e-9 keeps complete silence from taking the logarithm of zero; it comes out
    // near -270 dB instead. An amplitude of 16384, half of full scale, gives about -6 dB.
    return 20.0 * std::log10(std::max(amplitude, 1e-9) / 32768.0);
}

// An empty range gives 0. The sample is widened before its sign is dropped, so -32768 counts as
// 32768, exactly full scale.
double peakOf(std::vector<std::int16_t>::const_iterator begin,
              std::vector<std::int16_t>::const_iterator end) {
    double peak = 0.0;
    for (auto it = begin; it != end; ++it) peak = std::max(peak, std::abs(static_cast<double>(*it)));
    return peak;
}

// Squares are formed and summed as doubles, so long cues cannot overflow an integer. Dividing by
// at least 1 makes an empty cue 0 instead of an undefined 0/0.
double rmsOf(const std::vector<std::int16_t>& samples) {
    double sum = 0.0;
    for (std::int16_t sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
}

// Samples keep their sign, so the swings of a balanced wave cancel and what remains is the offset
// from zero.
double meanOf(const std::vector<std::int16_t>& samples) {
    double sum = 0.0;
    for (std::int16_t sample : samples) sum += sample;
    return sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1));
}

// Reads and parses a cue's committed file; a test that needs its samples stops at a broken file.
WavFile loadCue(const std::string& name) {
    const std::vector<std::uint8_t> bytes = readBytes(assetPath(name));
    WavFile wav = parseWav(bytes);
    // Set after parsing because empty input would otherwise be reported as a missing header, which
    // hides that the file itself was not there.
    if (bytes.empty()) wav.problem = "missing or empty file " + assetPath(name);
    return wav;
}

TEST(SoundAssets, EveryCueIsTheGeneratorsOutput) {
    for (const CueExpectation& expected : cueTable) {
        SCOPED_TRACE(expected.name);
        const auto cues = allCues();
        const auto cue = std::find_if(cues.begin(), cues.end(),
                                      [&](const Cue& c) { return c.assetName == expected.name; });
        // Has to stop the test here, because the iterator is dereferenced below.
        ASSERT_NE(cue, cues.end()) << "the generator makes no " << expected.name;
        const std::vector<std::uint8_t> committed = readBytes(assetPath(expected.name));
        ASSERT_FALSE(committed.empty()) << "missing " << assetPath(expected.name);
        // Regenerate with: pictolock-make-sounds assets/sounds
        EXPECT_TRUE(committed == encodeWav(cue->synthesise()))
            << assetPath(expected.name) << " differs from what the generator makes now";
    }
    // The loop finds cues that the table has and the generator lacks; comparing the sizes catches
    // the opposite case.
    EXPECT_EQ(allCues().size(), cueTable.size()) << "the generator makes a cue this test does not know";
}

TEST(SoundAssets, EveryCueIsA16BitMonoPcmWaveAt44100Hz) {
    for (const CueExpectation& expected : cueTable) {
        SCOPED_TRACE(expected.name);
        const WavFile wav = loadCue(expected.name);
        ASSERT_EQ(wav.problem, "");
        EXPECT_EQ(wav.format, 1) << "not PCM";
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, expectedRate);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // One channel of 16 bits makes two bytes per sample moment, and the byte rate is therefore
        // 44100 * 2 = 88200.
        EXPECT_EQ(wav.blockAlign, 2);
        EXPECT_EQ(wav.byteRate, expectedRate * 2);
    }
}

TEST(SoundAssets, EveryCueLastsAsLongAsItsMomentInPlay) {
    for (const CueExpectation& expected : cueTable) {
        SCOPED_TRACE(expected.name);
        const WavFile wav = loadCue(expected.name);
        ASSERT_EQ(wav.problem, "");
        EXPECT_GE(seconds(wav), expected.minSeconds);
        EXPECT_LE(seconds(wav), expected.maxSeconds);
    }
}

TEST(SoundAssets, EveryCueIsClearlyHeardAndNeverReachesFullScale) {
    for (const CueExpectation& expected : cueTable) {
        SCOPED_TRACE(expected.name);
        const WavFile wav = loadCue(expected.name);
        ASSERT_EQ(wav.problem, "");
        ASSERT_FALSE(wav.samples.empty());
        // -30 dB is an average level of about 1036 out of 32768, and the -1 dB limit on the peak
        // is about 29204.
        EXPECT_GT(dbfs(rmsOf(wav.samples)), -30.0);
        EXPECT_LE(dbfs(peakOf(wav.samples.begin(), wav.samples.end())), -1.0);
    }
}

TEST(SoundAssets, EveryCueStartsAndEndsInSilenceAroundZeroWithoutAClick) {
    // Integer division: 88200 / 1000 gives 88 samples.
    constexpr std::ptrdiff_t edge = expectedRate * 2 / 1000;  // 2 ms
    for (const CueExpectation& expected : cueTable) {
        SCOPED_TRACE(expected.name);
        const WavFile wav = loadCue(expected.name);
        ASSERT_EQ(wav.problem, "");
        // Needs more than 176 samples, so that the two edges do not overlap and the iterators
        // below stay inside the data.
        ASSERT_GT(static_cast<std::ptrdiff_t>(wav.samples.size()), 2 * edge);
        EXPECT_EQ(wav.samples.front(), 0);
        EXPECT_EQ(wav.samples.back(), 0);
        // -40 dB is an amplitude of about 328, so a fade may already have begun within the edge
        // but must still be faint.
        EXPECT_LT(dbfs(peakOf(wav.samples.begin(), wav.samples.begin() + edge)), -40.0);
        EXPECT_LT(dbfs(peakOf(wav.samples.end() - edge, wav.samples.end())), -40.0);
        // A DC offset would thump when the cue starts and stops over other sound.
        EXPECT_LT(dbfs(std::abs(meanOf(wav.samples))), -60.0);
    }
}

}  // namespace
}  // namespace pictolock::soundsynth
