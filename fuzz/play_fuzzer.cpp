// Fuzzes whole games: the input picks the saved progress, the loading reports and every step of play.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "headless/random_player.h"

using namespace pictolock;
using namespace pictolock::headless;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return offset_ >= size_; }
    std::uint32_t next() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4 && offset_ < size_; ++i) value = value << 8 | data_[offset_++];
        return value;
    }
    double nextDouble() {
        std::uint64_t bits = std::uint64_t{next()} << 32 | next();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

void check(const PlayDriver& driver) {
    const std::string broken = brokenRule(driver);
    if (broken.empty()) return;
    std::fprintf(stderr, "rule broken on %s: %s\n", driver.stage().screen().c_str(), broken.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    PlayDriver driver;
    // Whatever an earlier run, a damaged file or another program left in the store.
    if (input.next() % 2) driver.saveProgress(input.nextDouble());
    driver.launch();
    for (std::uint32_t reports = input.next() % 4; reports > 0; --reports) {
        driver.reportLoading(input.next(), input.next() % 3 == 0 ? 0 : input.next());
    }
    driver.finishLoading();
    driver.playIntro();
    check(driver);
    for (int steps = 0; !input.empty() && steps < 2000; ++steps) {
        const std::uint32_t roll = input.next();
        playRandomStep(driver, roll, input.next());
        check(driver);
    }
    return 0;
}
