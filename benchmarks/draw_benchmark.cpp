// How much the desktop window's drawing costs at 720 x 1280 in SDL's software renderer: a frame from the
// caches, the first frame of every screen (afresh, and after its art was rastered ahead), a frame right after
// a resize and the sharp one after it, the intro's frames, and how soon the first cue after a silence mixes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "desktop/mixer_sound.h"
#include "desktop/renderer.h"
#include "desktop/svg_raster.h"
#include "frontend/loop_clock.h"
#include "frontend/scene.h"
#include "headless/play_driver.h"

using namespace pictolock;
using namespace pictolock::desktop;
using namespace pictolock::frontend;

namespace {

// A hidden window with the software renderer, the real layout and art, and a game on level 24.
struct Bench {
    Bench() {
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
                                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
                                       svgFonts);
        renderer->setOutputSize(designWidth, designHeight);
        driver.launchOnLevel(24);
        driver.frames(1);
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    Layout layout;
    LevelCatalogue catalogue;
    AssetStore assets{PICTOLOCK_SOURCE_ASSET_DIR};
    SvgFonts svgFonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    std::unique_ptr<Renderer> renderer;
    headless::PlayDriver driver;

    // The frame `stage` shows, composed as the window composes it for each frame it draws.
    Scene sceneOf(const Stage& stage) const { return composeScene(stage, layout, catalogue, {}); }
};

Bench& bench() {
    static Bench s;
    return s;
}

// A frame whose art and text are all cached: what every changed frame costs once a screen has been seen.
void BM_DrawCachedLevelScreen(benchmark::State& state) {
    Bench& s = bench();
    for (auto _ : state) {
        s.renderer->draw(s.sceneOf(s.driver.stage()));
        SDL_RenderFlush(s.sdl);  // SDL batches drawing; the work happens here
    }
}
BENCHMARK(BM_DrawCachedLevelScreen)->Unit(benchmark::kMillisecond);

// The frame right after the window grew from 1080 x 1920 to 1440 x 2560, as the window draws it: the art and
// text of the old size stretched at once (timed; a window this large is stretched first, a small one drawn
// sharp at once). The sharp frame after it, which rasters everything afresh, and the way back to the smaller
// size are not timed.
void BM_DrawLevelScreenAfterResize(benchmark::State& state) {
    Bench& s = bench();
    const auto frame = [&] {
        s.renderer->draw(s.sceneOf(s.driver.stage()));
        SDL_RenderFlush(s.sdl);
    };
    for (auto _ : state) {
        state.PauseTiming();
        s.renderer->setOutputSize(3 * designWidth / 2, 3 * designHeight / 2);
        frame();
        frame();
        s.renderer->setOutputSize(2 * designWidth, 2 * designHeight);
        state.ResumeTiming();
        frame();
        state.PauseTiming();
        frame();
        state.ResumeTiming();
    }
    // Back to the size the other benchmarks draw at (no longer timed).
    s.renderer->setOutputSize(designWidth, designHeight);
    frame();
}
BENCHMARK(BM_DrawLevelScreenAfterResize)->Unit(benchmark::kMillisecond);

// The sharp frame after the window grew to the argument's width from half of it (in a window larger than
// `Renderer::sharpAtOnceMaxPixels` the frame before it showed the old art stretched): every picture of the
// level rastered afresh at the new size on the loop, which the player waits for, a large one cut into strips
// drawn on as many threads as the processors this may run on (at most four). Timed alone.
void BM_SharpLevelFrameAfterResize(benchmark::State& state) {
    Bench& s = bench();
    const int width = static_cast<int>(state.range(0)), height = width * designHeight / designWidth;
    const auto frame = [&] {
        s.renderer->draw(s.sceneOf(s.driver.stage()));
        SDL_RenderFlush(s.sdl);
    };
    for (auto _ : state) {
        state.PauseTiming();
        s.renderer->setOutputSize(width / 2, height / 2);
        frame();
        frame();
        s.renderer->setOutputSize(width, height);
        if (static_cast<long long>(width) * height > Renderer::sharpAtOnceMaxPixels)
            frame();  // the old art stretched
        state.ResumeTiming();
        frame();
    }
    // Back to the size the other benchmarks draw at (no longer timed).
    s.renderer->setOutputSize(designWidth, designHeight);
    frame();
    frame();
}
BENCHMARK(BM_SharpLevelFrameAfterResize)->Arg(720)->Arg(1440)->Arg(2880)->Unit(benchmark::kMillisecond);

// The first frame of a screen whose art has not been rastered yet: drawn afresh on the loop, or (as the
// window does) once the screen's art has been rastered ahead off the loop and the faces of its text opened,
// which leaves its text to write.
void firstFrameOf(benchmark::State& state, const std::function<void(headless::PlayDriver&)>& reach) {
    Bench& s = bench();
    headless::PlayDriver driver;
    reach(driver);
    const bool ahead = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.renderer->dropCaches();
        if (ahead) {
            s.renderer->openFontsAhead();
            for (const Renderer::ArtNeed& need : s.renderer->missingArt(s.sceneOf(driver.stage()))) {
                if (const auto drawn =
                        drawSvgFor(s.svgFonts, *s.assets.bytes(need.file), need.width, need.height,
                                   s.renderer->packsArt(), s.renderer->blendsPremultiplied()))
                    s.renderer->adopt(need, *drawn);
            }
        }
        state.ResumeTiming();
        s.renderer->draw(s.sceneOf(driver.stage()));
        SDL_RenderFlush(s.sdl);
    }
}
void BM_FirstFrameMenu(benchmark::State& state) {
    firstFrameOf(state, [](headless::PlayDriver& d) { d.launchToMenu(); });
}
void BM_FirstFrameLevel(benchmark::State& state) {
    firstFrameOf(state, [](headless::PlayDriver& d) {
        d.launchOnLevel(24);
        d.frames(1);
    });
}
void BM_FirstFrameInfoPage(benchmark::State& state) {
    firstFrameOf(state, [](headless::PlayDriver& d) {
        d.launchToMenu();
        d.tap("buttonInfo");
        d.frames(60);  // the page has popped up
    });
}
void BM_FirstFrameEndScreen(benchmark::State& state) {
    firstFrameOf(state, [](headless::PlayDriver& d) {
        d.launchOnLevel(33, 33);
        d.solveLevel();
        d.frames(1);
    });
}
// Argument 0: drawn afresh; 1: rastered ahead.
BENCHMARK(BM_FirstFrameMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameInfoPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameEndScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of the intro as the window draws it: from its parts, those new in the frame rastered on the loop
// (timed); an animation without a parts list has its next screen-sized picture rastered off the loop while
// the one before it shows (as here, untimed).
void BM_IntroFrame(benchmark::State& state) {
    Bench& s = bench();
    std::unique_ptr<headless::PlayDriver> driver;
    for (auto _ : state) {
        state.PauseTiming();
        if (!driver || driver->screen() != "Name") {  // the intro is over: another launch
            driver = std::make_unique<headless::PlayDriver>();
            driver->launch();
            driver->finishLoading();
            s.renderer->draw(s.sceneOf(driver->stage()));  // the intro's first picture
        }
        if (const auto next = s.renderer->nextAnimationFrame()) {
            std::optional<RasterPixels> drawn =
                drawSvgFor(s.svgFonts, *s.assets.bytes(next->file), next->width, next->height,
                           s.renderer->packsArt(), s.renderer->blendsPremultiplied());
            if (drawn) s.renderer->adoptAnimationFrame(*next, std::move(*drawn));
        }
        driver->frames(4);  // the next picture of the studio mark
        state.ResumeTiming();
        s.renderer->draw(s.sceneOf(driver->stage()));
        SDL_RenderFlush(s.sdl);
    }
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);

// From a cue's play, with the audio device closed after a silence, to the mixer's first pass over it
// (SDL's dummy driver: opening the device, loading the cue, starting its channel).
void BM_FirstCueAfterSilence(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AssetStore assets{PICTOLOCK_SOURCE_ASSET_DIR};
    VirtualLoopClock clock;
    LoopTimers timers(clock);
    MixerSound sound(assets, timers);
    auto cue = sound.makeSound("ErrorSound");
    for (auto _ : state) {
        state.PauseTiming();
        for (int look = 0; look < 4 && sound.deviceOpen(); ++look) {
            sound.stopAll();
            clock.advanceTo(clock.now() + MixerSound::silenceLook);
            timers.fireDue();
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        cue->play();
        if (!sound.deviceOpen()) {
            state.SkipWithError("no audio device opened");
            break;
        }
        while (sound.mixes() == 0) SDL_Delay(0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_FirstCueAfterSilence)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
BENCHMARK_MAIN();
