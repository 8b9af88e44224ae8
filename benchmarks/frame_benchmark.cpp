// How much a frame tick and a tap cost on a level screen: the game runs them on every frame and every touch.
#include <benchmark/benchmark.h>

#include "headless/play_driver.h"

using namespace pictolock;
using namespace pictolock::headless;

namespace {

PlayDriver& driverOnLevel(int level) {
    static PlayDriver driver;
    static bool started = false;
    if (!started) {
        driver.platform().store.putDurable("savedLevelSharedObject", "savedLevel", double(level));
        driver.launchToMenu();
        driver.tap("buttonStart");
        driver.frames(1);
        started = true;
    }
    return driver;
}

// A still level: no animation plays and the hint controls are up to date, so a tick should do next to
// nothing.
void BM_TickOnStillLevel(benchmark::State& state) {
    Stage& stage = driverOnLevel(24).stage();
    for (auto _ : state) stage.tick();
}
BENCHMARK(BM_TickOnStillLevel);

void BM_TapWheelStep(benchmark::State& state) {
    PlayDriver& driver = driverOnLevel(24);
    const std::string path = driver.wheelPath(3, "buttonNumber");
    for (auto _ : state) driver.stage().tap(path);
}
BENCHMARK(BM_TapWheelStep);

}  // namespace

BENCHMARK_MAIN();
