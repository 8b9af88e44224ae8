// A resized window's art drawn by workers: handed over for the size the window has, sharp in the first frame,
// and never for a size the window has already left.
#include "desktop/resize_art.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "frontend/scene.h"
#include "tests/desktop/drawing_window.h"

namespace pictolock::desktop {
namespace {

using Size = std::pair<int, int>;

// A screen of a soft-edged disc and a bar of colour over a white background, its art kept in memory, and
// the renderer, the loop's queue and the workers' art that draw it.
class ResizeArtTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.open("resize art test")) << SDL_GetError();
        sdl_ = window_.sdl();
    }

    struct Screen {
        explicit Screen(SDL_Renderer* sdl)
            : layout(Layout::parse("[screen Test]\n@background 0 0 720 1280 art=t/white.svg z=0\n"
                                   "disc 100 100 333 333 art=t/disc.svg\nbar 60 700 600 120 art=t/bar.svg\n")
                         .layout.value()),
              renderer(sdl, layout, catalogue, assets, fonts(), svgFonts),
              resizeArt(renderer, queue, assets, svgFonts) {
            const std::string open =
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">";
            assets.keep("t/white.svg", open + "<rect width=\"10\" height=\"10\" fill=\"#FFFFFF\"/></svg>");
            assets.keep("t/disc.svg", open + "<circle cx=\"5\" cy=\"5\" r=\"4.3\" fill=\"#0000FF\"/></svg>");
            assets.keep("t/bar.svg",
                        open + "<rect x=\"1\" y=\"2\" width=\"8\" height=\"6\" fill=\"#C0392B\"/></svg>");
            stage.addScreen("Test", {{.name = "disc", .kind = ControlKind::Button},
                                     {.name = "bar", .kind = ControlKind::Button}});
            stage.setScreen("Test");
        }
        ~Screen() { queue.waitForJobs(); }
        static FontFiles fonts() {
            const std::string dir = "/usr/share/fonts/truetype/dejavu/";
            return {dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
        }
        Scene scene() const { return frontend::composeScene(stage, layout, catalogue, {}); }
        // The window's drawable size becomes `size`, as the loop sees it on SDL's size change.
        void resizeTo(Size size) {
            renderer.setOutputSize(size.first, size.second);
            resizeArt.start(scene(), size);
        }
        // The workers' answers, as the loop runs them on a later turn.
        void loopTurn() {
            queue.waitForJobs();
            queue.runPosted();
        }

        LevelCatalogue catalogue;
        AssetStore assets{"/nonexistent"};
        SvgFonts svgFonts{fonts().regular, fonts().bold};
        Layout layout;
        Stage stage;
        Renderer renderer;
        frontend::LoopQueue queue;
        ResizeArt resizeArt;
    };

    // The frame `screen` draws at `size`, read back.
    std::vector<std::uint32_t> frame(Screen& screen, Size size) {
        const auto [w, h] = size;
        const Raster::Texture target(
            SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        EXPECT_NE(target, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(sdl_, target.get());
        screen.renderer.setOutputSize(w, h);
        screen.renderer.draw(screen.scene());
        std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
        EXPECT_EQ(SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
        SDL_SetRenderTarget(sdl_, nullptr);
        return pixels;
    }

    // What a window opened at `size` shows.
    std::vector<std::uint32_t> freshFrame(Size size) {
        Screen fresh(sdl_);
        return frame(fresh, size);
    }

    DrawingWindow window_;
    SDL_Renderer* sdl_ = nullptr;  // the window's
};

constexpr Size opened{972, 1728}, designSize{designWidth, designHeight}, smaller{540, 960};
constexpr Size large{2 * designWidth, 2 * designHeight};
static_assert(static_cast<long long>(large.first) * large.second > Renderer::sharpAtOnceMaxPixels);

TEST_F(ResizeArtTest, TheNewSizesArtIsDrawnByWorkersAndTheFirstFrameShowsItSharp) {
    Screen screen(sdl_);
    frame(screen, opened);
    screen.resizeTo(designSize);
    EXPECT_TRUE(screen.resizeArt.pending());
    EXPECT_EQ(screen.renderer.missingArt(screen.scene()).size(), 3u) << "the background, the disc, the bar";
    screen.resizeArt.handOver(designSize);
    EXPECT_FALSE(screen.resizeArt.pending());
    EXPECT_TRUE(screen.renderer.missingArt(screen.scene()).empty()) << "the frame rasters nothing itself";
    EXPECT_EQ(frame(screen, designSize), freshFrame(designSize)) << "as a window opened at that size";
    EXPECT_FALSE(screen.renderer.wantsSharperFrame());
}

TEST_F(ResizeArtTest, ArtOfASizeTheWindowHasLeftIsNeverHandedOver) {
    // The window passes through the design size to a smaller one before any frame is drawn, or to a large
    // one, whose first frame stretches the old art and rasters nothing ahead.
    for (const Size& then : {smaller, large}) {
        SCOPED_TRACE(std::to_string(then.first) + " x " + std::to_string(then.second));
        Screen screen(sdl_);
        frame(screen, opened);
        screen.resizeTo(designSize);
        screen.resizeTo(then);
        EXPECT_EQ(screen.resizeArt.pending(), then == smaller);
        screen.resizeArt.handOver(then);
        screen.loopTurn();  // the first size's workers answer too
        EXPECT_FALSE(screen.resizeArt.pending());
        // Kept, it would only take the cache's room from the art of the size the window has.
        screen.renderer.setOutputSize(designSize.first, designSize.second);
        EXPECT_EQ(screen.renderer.missingArt(screen.scene()).size(), 3u)
            << "nothing drawn for the size passed through was kept";
        const std::vector<std::uint32_t> first = frame(screen, then);
        if (then == smaller) {
            EXPECT_EQ(first, freshFrame(then)) << "sharp at the size the window has";
        }
        if (then == large) {
            EXPECT_TRUE(screen.renderer.wantsSharperFrame()) << "the old art stretched, as without workers";
            EXPECT_EQ(frame(screen, then), freshFrame(then));
        }
    }
}

TEST_F(ResizeArtTest, ArtNoFrameWaitedForIsTakenWhenTheWorkersAnswer) {
    Screen screen(sdl_);
    frame(screen, opened);
    screen.resizeTo(designSize);
    screen.loopTurn();
    EXPECT_FALSE(screen.resizeArt.pending());
    EXPECT_TRUE(screen.renderer.missingArt(screen.scene()).empty());
    screen.resizeArt.handOver(designSize);  // nothing left to wait for
    EXPECT_EQ(frame(screen, designSize), freshFrame(designSize));
}

}  // namespace
}  // namespace pictolock::desktop
