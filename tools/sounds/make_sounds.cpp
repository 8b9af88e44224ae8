// Writes the game's three sound cues as WAV files into a folder: pictolock-make-sounds assets/sounds
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sounds/sound_synth.h"

namespace {

namespace synth = pictolock::soundsynth;

// A level in dB relative to full scale (32768).
double dbfs(double amplitude) {
    // 32768 gives 0 dB and 16384 about -6.02. Silence has no logarithm, so it gets a fixed, very
    // low figure.
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude / 32768.0) : -999.0;
}

// Prints what a cue is like, so that a change to it can be judged before anyone listens.
void describe(const std::string& fileName, const std::vector<std::int16_t>& samples) {
    double peak = 0.0;
    double sumOfSquares = 0.0;
    double sum = 0.0;
    for (std::int16_t sample : samples) {
        const double value = sample;
        peak = std::max(peak, std::abs(value));
        sumOfSquares += value * value;
        sum += value;
    }
    // A count of 1 for an empty cue avoids dividing zero by zero; the sums are zero anyway.
    const double count = samples.empty() ? 1.0 : static_cast<double>(samples.size());
    // The DC figure is the signed mean as a share of full scale, so a mean of +328 prints as about
    // +0.01001.
    std::printf("%-18s %6.3f s   peak %6.2f dBFS   RMS %6.2f dBFS   DC %+.5f\n", fileName.c_str(),
                static_cast<double>(samples.size()) / synth::sampleRate, dbfs(peak),
                dbfs(std::sqrt(sumOfSquares / count)), sum / count / 32768.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argc > 0 ? argv[0] : "pictolock-make-sounds");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // With an error code passed in, failure is reported below instead of thrown, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }

    for (const synth::Cue& cue : synth::allCues()) {
        const std::string fileName = std::string(cue.assetName) + ".wav";
        const std::vector<std::int16_t> samples = cue.synthesise();
        const std::vector<std::uint8_t> bytes = synth::encodeWav(samples);
        std::ofstream file(folder / fileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing comes before the check because buffered bytes may only reach the disk now. The
        // stream also remembers a failed open or write, so one test covers all three.
        file.close();
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", (folder / fileName).string().c_str());
            // Stops at the first failure; cues already written stay in the folder.
            return 1;
        }
        describe(fileName, samples);
    }
    return 0;
}
