// How much the desktop window's drawing costs: a still frame from the caches, and a screen drawn afresh.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/renderer.h"
#include "headless/play_driver.h"

using namespace pictolock;
using namespace pictolock::desktop;

namespace {

// A hidden window with the software renderer, the real layout and art, and a game on level 24.
struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, designWidth, designHeight, SDL_WINDOW_HIDDEN);
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        std::ifstream in(std::string(PICTOLOCK_SOURCE_ASSET_DIR) + "/layout.txt");
        std::stringstream text;
        text << in.rdbuf();
        layout = *Layout::parse(text.str()).layout;
        renderer =
            std::make_unique<Renderer>(sdl, layout, catalogue, assets,
                                       FontFiles{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        renderer->setOutputSize(designWidth, designHeight);
        driver.launchOnLevel(24);
        driver.frames(1);
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    Layout layout;
    LevelCatalogue catalogue;
    AssetStore assets{PICTOLOCK_SOURCE_ASSET_DIR};
    std::unique_ptr<Renderer> renderer;
    headless::PlayDriver driver;
};

Scene& scene() {
    static Scene s;
    return s;
}

// A frame whose art and text are all cached: what every changed frame costs once a screen has been seen.
void BM_DrawCachedLevelScreen(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.renderer->draw(s.driver.stage(), {});
        SDL_RenderFlush(s.sdl);  // SDL batches drawing; the work happens here
    }
}
BENCHMARK(BM_DrawCachedLevelScreen)->Unit(benchmark::kMillisecond);

// The same frame after a change of scale: every SVG and text is rasterised again.
void BM_DrawLevelScreenAfresh(benchmark::State& state) {
    Scene& s = scene();
    bool small = false;
    for (auto _ : state) {
        small = !small;
        s.renderer->setOutputSize(small ? designWidth - 2 : designWidth,
                                  small ? designHeight - 4 : designHeight);
        s.renderer->draw(s.driver.stage(), {});
        SDL_RenderFlush(s.sdl);
    }
}
BENCHMARK(BM_DrawLevelScreenAfresh)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
