// The renderer's frames read back pixel by pixel: letterbox, art in its box, text, animations, front-end art.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/game.h"
#include "desktop/renderer.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {
namespace {

FontFiles dejaVu() {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    return {dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
}

// A picture of one colour from edge to edge.
std::string solid(const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
           "<rect width=\"10\" height=\"10\" fill=\"" +
           colour + "\"/></svg>";
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, magenta{255, 0, 255};
constexpr Rgb bar{0x2B, 0x2D, 0x42};

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The pixels of one drawn frame.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Rgb at(int x, int y) const {
        const std::uint32_t p = pixels.at(static_cast<size_t>(y) * width + x);
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    int count(Rgb colour) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += at(x, y) == colour;
        return n;
    }
    // The smallest rectangle holding every pixel that differs from `other`; w = 0 when none does.
    SDL_Rect changedFrom(const Frame& other) const {
        int minX = width, minY = height, maxX = -1, maxY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y) == other.at(x, y)) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
        return maxX < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
    }
};

class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("renderer test", 0, 0, designWidth, designHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Whatever `draw` puts into a drawable area of `width` x `height` pixels.
    template <typename Draw>
    Frame capture(int width, int height, Draw&& draw) {
        const Raster::Texture target(
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
        EXPECT_NE(target, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(sdl, target.get());
        draw();
        Frame frame{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
        EXPECT_EQ(
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), width * 4), 0);
        SDL_SetRenderTarget(sdl, nullptr);
        return frame;
    }

    Frame drawAt(Renderer& renderer, const Stage& stage, int width = designWidth, int height = designHeight,
                 FrontEndLayer layer = {}) {
        return capture(width, height, [&] {
            renderer.setOutputSize(width, height);
            renderer.draw(stage, layer);
        });
    }

    SDL_Renderer* sdl = nullptr;
    SDL_Window* window_ = nullptr;
};

Layout parsed(const std::string& text) {
    LayoutParse parse = Layout::parse(text);
    if (parse.error) ADD_FAILURE() << "layout line " << parse.error->line << ": " << parse.error->message;
    return parse.layout ? std::move(*parse.layout) : Layout{};
}

// A screen "Test" with the given controls, the given layout lines under it and solid-colour art on white.
struct Scene {
    Scene(SDL_Renderer* sdl, const std::string& lines, std::vector<ControlDesign> controls)
        : layout(parsed("[screen Test]\n@background 0 0 720 1280 art=t/white.svg z=0\n" + lines)),
          renderer(sdl, layout, catalogue, assets, dejaVu(), svgFonts) {
        for (const auto& [name, colour] :
             {std::pair{"white", "#FFFFFF"}, std::pair{"red", "#FF0000"}, std::pair{"green", "#00FF00"},
              std::pair{"blue", "#0000FF"}, std::pair{"black", "#000000"}})
            assets.keep("t/" + std::string(name) + ".svg", solid(colour));
        stage.addScreen("Test", std::move(controls));
        stage.setScreen("Test");
    }

    LevelCatalogue catalogue;
    AssetStore assets{"/nonexistent"};
    SvgFonts svgFonts{dejaVu().regular, dejaVu().bold};
    Layout layout;
    Stage stage;
    Renderer renderer;
};

// The game's own controls, layout and art, with chosen art files swapped for solid colours.
struct GameScene {
    GameScene(SDL_Renderer* sdl, const std::vector<std::pair<std::string, std::string>>& solidArt)
        : layout(parsed(read(std::filesystem::path(PICTOLOCK_SOURCE_ASSET_DIR) / "layout.txt"))),
          renderer(sdl, layout, catalogue, assets, dejaVu(), svgFonts) {
        for (const auto& [file, colour] : solidArt) assets.keep(file, solid(colour));
        designControls(stage, catalogue);
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The screen as the game enters it, without the overlay the game hides on entry.
    void show(const std::string& screen) {
        stage.setScreen(screen);
        stage.at("infoPage").hide();
    }

    LevelCatalogue catalogue;
    AssetStore assets{PICTOLOCK_SOURCE_ASSET_DIR};
    SvgFonts svgFonts{dejaVu().regular, dejaVu().bold};
    Layout layout;
    Stage stage;
    Renderer renderer;
};

ControlDesign button(std::string name, bool visible = true) {
    return {.name = std::move(name), .kind = ControlKind::Button, .visible = visible};
}

TEST_F(RendererTest, TheLetterboxCentresTheDesignSpaceAndMapsPixelsBackToIt) {
    Scene scene(sdl, "", {});
    struct Case {
        int width, height;
        SDL_Rect design;  // where the design space lands, in pixels
    };
    for (const Case& c : {Case{720, 1280, {0, 0, 720, 1280}}, Case{360, 640, {0, 0, 360, 640}},
                          Case{1000, 1280, {140, 0, 720, 1280}}, Case{720, 1480, {0, 100, 720, 1280}},
                          Case{1080, 1080, {236, 0, 608, 1080}}, Case{1440, 2560, {0, 0, 1440, 2560}}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Frame frame = drawAt(scene.renderer, scene.stage, c.width, c.height);
        const SDL_Rect& d = c.design;
        const int right = d.x + d.w - 1, bottom = d.y + d.h - 1;
        EXPECT_EQ(frame.at(d.x, d.y), white);
        EXPECT_EQ(frame.at(right, bottom), white);
        EXPECT_EQ(frame.count(white), d.w * d.h) << "the bars are drawn in their own colour";
        if (d.x > 0) {
            EXPECT_EQ(frame.at(d.x - 1, d.y), bar);
        }
        if (d.y > 0) {
            EXPECT_EQ(frame.at(d.x, d.y - 1), bar);
        }

        const Renderer& r = scene.renderer;
        const double pixelInDesign = 1.0 / (d.w / 720.0);  // design units across one pixel
        const auto designAt = [&](double x, double y) {
            return r.toDesign(x, y).value_or(SDL_Point{-1, -1});
        };
        EXPECT_EQ(designAt(d.x, d.y).x, 0);
        EXPECT_EQ(designAt(d.x, d.y).y, 0);
        EXPECT_NEAR(designAt(right, bottom).x, designWidth - 1, pixelInDesign);
        EXPECT_NEAR(designAt(right, bottom).y, designHeight - 1, pixelInDesign);
        EXPECT_NEAR(designAt(d.x + d.w / 2.0, d.y + d.h / 2.0).x, 360, pixelInDesign);
        EXPECT_NEAR(designAt(d.x + d.w / 2.0, d.y + d.h / 2.0).y, 640, pixelInDesign);
        EXPECT_FALSE(r.toDesign(d.x - 1, d.y)) << "a pixel of the left bar";
        EXPECT_FALSE(r.toDesign(d.x, d.y + d.h)) << "a pixel of the bottom bar";
        EXPECT_FALSE(r.toDesign(right + 1, bottom));
    }
}

TEST_F(RendererTest, ArtFillsExactlyItsBoxAtEveryScale) {
    Scene scene(sdl, "button 100 200 120 80 art=t/red.svg\n", {button("button")});
    for (const double scale : {1.0, 0.5, 0.75, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto px = [&](int design) { return static_cast<int>(std::lround(design * scale)); };
        const Frame frame = drawAt(scene.renderer, scene.stage, px(720), px(1280));
        const SDL_Rect box{px(100), px(200), px(120), px(80)};
        EXPECT_EQ(frame.count(red), box.w * box.h);
        EXPECT_EQ(frame.at(box.x, box.y), red);
        EXPECT_EQ(frame.at(box.x + box.w - 1, box.y + box.h - 1), red);
        EXPECT_EQ(frame.at(box.x - 1, box.y), white);
        EXPECT_EQ(frame.at(box.x + box.w, box.y + box.h - 1), white);
        EXPECT_EQ(frame.at(box.x, box.y + box.h), white);
    }
}

TEST_F(RendererTest, OnlyWhatTheStageShowsIsDrawn) {
    Scene scene(sdl,
                "hidden 0 0 100 100 art=t/red.svg\n"
                "panel 200 0 100 100 art=t/white.svg\n"
                "panel/dot 220 20 50 50 art=t/red.svg\n"
                "[shared]\n"
                "elsewhere 400 0 100 100 art=t/red.svg\n",
                {button("hidden", false), {.name = "panel", .visible = false, .children = {button("dot")}}});
    scene.stage.addSharedControl(button("elsewhere"), {"Other"});
    scene.stage.addScreen("Other", {});
    scene.stage.setScreen("Test");
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).count(red), 0)
        << "a hidden control, the child of a hidden control and a shared control of another screen";

    // Each of them does draw once it is shown.
    scene.stage.at("hidden").show();
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).count(red), 100 * 100);
    scene.stage.at("hidden").hide();
    scene.stage.at("panel").show();
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).count(red), 50 * 50);
    scene.stage.setScreen("Other");
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).at(450, 50), red);
}

TEST_F(RendererTest, TheLoadingBarFillsFromItsLeftEdgeByItsScale) {
    Scene scene(sdl, "bar 100 400 400 40 art=t/green.svg\n", {{.name = "bar", .scaleX = 0.0}});
    for (const double share : {0.0, 0.45, 1.0, 1.5}) {
        SCOPED_TRACE("scaleX " + std::to_string(share));
        scene.stage.at("bar").setScaleX(share);
        const Frame frame = drawAt(scene.renderer, scene.stage);
        const int fill = static_cast<int>(std::lround(400 * std::min(share, 1.0)));
        EXPECT_EQ(frame.count(green), fill * 40);
        if (fill > 0) {
            EXPECT_EQ(frame.at(100, 420), green) << "the fill starts at the bar's left edge";
        }
        EXPECT_EQ(frame.at(100 + fill, 420), white);
    }
}

TEST_F(RendererTest, TextIsWrittenInsideItsBoxAsItsStyleAlignsIt) {
    struct Case {
        const char* align;
        double scale;
    };
    for (const Case& c : {Case{"left", 1.0}, Case{"centre", 1.0}, Case{"right", 1.0}, Case{"centre", 0.5}}) {
        SCOPED_TRACE(std::string(c.align) + " at scale " + std::to_string(c.scale));
        Scene scene(sdl,
                    "label 100 600 400 100 size=64 bold colour=#000000 align=" + std::string(c.align) + "\n",
                    {{.name = "label", .kind = ControlKind::Text}});
        const int width = static_cast<int>(720 * c.scale), height = static_cast<int>(1280 * c.scale);
        const Frame empty = drawAt(scene.renderer, scene.stage, width, height);
        scene.stage.at("label").setText("H8");
        const Frame written = drawAt(scene.renderer, scene.stage, width, height);
        const auto px = [&](double design) { return design * c.scale; };

        const SDL_Rect ink = written.changedFrom(empty);
        ASSERT_GT(ink.w, 0) << "the text is drawn";
        EXPECT_GE(ink.x, px(100));
        EXPECT_LE(ink.x + ink.w, px(500));
        EXPECT_GE(ink.y, px(600));
        EXPECT_LE(ink.y + ink.h, px(700));
        EXPECT_NEAR(ink.h, px(64 * 0.73), 3) << "capitals of a 64 px font are about 47 px high";
        EXPECT_NEAR(ink.y + ink.h / 2.0, px(650), 1.5) << "centred down the box";
        const double across = std::string(c.align) == "left"    ? ink.x - px(100)
                              : std::string(c.align) == "right" ? px(500) - (ink.x + ink.w)
                                                                : std::abs(ink.x + ink.w / 2.0 - px(300));
        EXPECT_LE(across, px(8)) << "the ink sits where the text is aligned";
        EXPECT_EQ(written.at(ink.x + ink.w / 4, ink.y + ink.h / 2), (Rgb{0, 0, 0}))
            << "in the style's colour";
    }
}

TEST_F(RendererTest, TheShadowShowsOnlyWhileItFadesOut) {
    Scene scene(sdl, "shade 0 0 720 1280 art=t/black.svg animate=fade-out z=30\n",
                {{.name = "shade", .kind = ControlKind::Animation, .frameCount = 4}});
    Control& shade = scene.stage.at("shade");
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).count(white), 720 * 1280) << "before it plays";
    shade.play();
    struct Step {
        int frame;
        int grey;  // white under black at 1 - frame / 4
    };
    for (const Step& step : {Step{1, 64}, Step{2, 128}, Step{3, 191}, Step{4, 255}}) {
        while (shade.currentFrame() < step.frame) shade.advanceFrame();
        const Rgb seen = drawAt(scene.renderer, scene.stage).at(360, 640);
        EXPECT_TRUE(near(seen, {step.grey, step.grey, step.grey}, 2))
            << "frame " << step.frame << ": " << seen;
    }
    shade.advanceFrame();
    ASSERT_FALSE(shade.playing());
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).count(white), 720 * 1280) << "once it has faded";
}

TEST_F(RendererTest, APoppingOverlayGrowsAndFadesInWithItsChildren) {
    Scene scene(sdl,
                "overlay 0 0 720 1280 art=t/blue.svg animate=pop z=40\n"
                "overlay/close 20 20 100 100 art=t/red.svg\n",
                {{.name = "overlay", .frameCount = 4, .children = {button("close")}}});
    Control& overlay = scene.stage.at("overlay");
    overlay.play();
    overlay.advanceFrame();  // frame 2 of 4: drawn at 95 % about the screen's centre, half opaque
    const Frame half = drawAt(scene.renderer, scene.stage);
    const Rgb halfBlue{127, 127, 255};
    EXPECT_EQ(half.at(10, 640), white) << "outside the shrunken overlay";
    EXPECT_TRUE(near(half.at(360, 640), halfBlue, 2)) << half.at(360, 640);
    // The close button shrinks towards the same centre: from x 20..120 to 37..132, y 20..120 to 51..146.
    EXPECT_TRUE(near(half.at(30, 60), halfBlue, 2)) << half.at(30, 60);
    EXPECT_TRUE(near(half.at(60, 48), halfBlue, 2)) << half.at(60, 48);
    EXPECT_TRUE(near(half.at(128, 140), {191, 64, 128}, 3))
        << "half red over half blue: " << half.at(128, 140);
    EXPECT_TRUE(near(half.at(135, 100), halfBlue, 2)) << half.at(135, 100);

    while (overlay.playing()) overlay.advanceFrame();
    const Frame open = drawAt(scene.renderer, scene.stage);
    EXPECT_EQ(open.at(0, 0), blue);
    EXPECT_EQ(open.count(red), 100 * 100) << "the still overlay draws its button in its box";
    EXPECT_EQ(open.at(20, 20), red);
}

TEST_F(RendererTest, SoftEdgesOnWhiteStayWhite) {
    Scene scene(sdl, "glow 200 400 300 300 art=t/glow.svg\n", {{.name = "glow"}});
    scene.assets.keep(
        "t/glow.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 "
        "100\"><defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FFFFFF\"/>"
        "<stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/></radialGradient></defs>"
        "<circle cx=\"50\" cy=\"50\" r=\"50\" fill=\"url(#g)\"/></svg>");
    for (const double scale : {1.0, 0.6}) {
        const int width = static_cast<int>(720 * scale), height = static_cast<int>(1280 * scale);
        const Frame frame = drawAt(scene.renderer, scene.stage, width, height);
        int darkest = 255;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) darkest = std::min({darkest, frame.at(x, y).r, frame.at(x, y).b});
        EXPECT_GE(darkest, 250) << "at scale " << scale;
    }
}

TEST_F(RendererTest, TheFocusFrameGoesRoundTheChosenWheelsColumn) {
    GameScene game(sdl, {{"ui/lock/focus.svg", "#FF00FF"}});
    struct Case {
        const char* screen;
        int wheel;
        int x;  // the frame's left edge; it always spans y 828..1152 and is 128 wide; -1: no frame
    };
    for (const Case& c : {Case{"L1", 1, 206}, Case{"L2", 3, 338}, Case{"L4", 1, 8}, Case{"L4", 2, 140},
                          Case{"L4", 0, -1}, Case{"L4", 5, -1}, Case{"L2", 4, -1}, Case{"Menu", 1, -1}}) {
        SCOPED_TRACE(std::string(c.screen) + " wheel " + std::to_string(c.wheel));
        game.show(c.screen);
        const Frame frame = drawAt(game.renderer, game.stage, 720, 1280, {.focusedWheel = c.wheel});
        if (c.x < 0) {
            EXPECT_EQ(frame.count(magenta), 0);
            continue;
        }
        EXPECT_EQ(frame.count(magenta), 128 * 324);
        EXPECT_EQ(frame.at(c.x, 828), magenta);
        EXPECT_EQ(frame.at(c.x + 127, 1151), magenta);
    }
}

TEST_F(RendererTest, TheFocusFrameLiesUnderTheOverlay) {
    GameScene game(sdl, {{"ui/lock/focus.svg", "#FF00FF"}, {"ui/info-page.svg", "#0000FF"}});
    game.show("L4");
    game.stage.at("infoPage").show();
    EXPECT_EQ(drawAt(game.renderer, game.stage, 720, 1280, {.focusedWheel = 2}).count(magenta), 0);
}

TEST_F(RendererTest, TheHouseAdCoversTheScreenAndItsCloseButtonWaitsForTheCountdown) {
    GameScene game(sdl, {{"ui/house-ad.svg", "#0000FF"},
                         {"ui/button-close.svg", "#FF0000"},
                         {"ui/house-ad-countdown.svg", "#00FF00"},
                         {"ui/house-ad-action.svg", "#FF00FF"}});
    game.show("L4");
    EXPECT_EQ(drawAt(game.renderer, game.stage).count(blue), 0);

    const Frame counting =
        drawAt(game.renderer, game.stage, 720, 1280, {.houseAdShown = true, .houseAdCountdown = 2});
    EXPECT_EQ(counting.count(red), 0) << "no close button during the countdown";
    EXPECT_EQ(counting.at(600, 24), green);
    EXPECT_GT(counting.count(green), 96 * 96 / 2);
    EXPECT_LT(counting.count(green), 96 * 96) << "the seconds are written on the ring";
    EXPECT_EQ(counting.count(magenta), 480 * 104) << "the one action";
    EXPECT_EQ(counting.at(120, 1110), magenta);

    const Frame closable = drawAt(game.renderer, game.stage, 720, 1280, {.houseAdShown = true});
    EXPECT_EQ(closable.count(red), 96 * 96);
    EXPECT_EQ(closable.at(600, 24), red);
    EXPECT_EQ(closable.count(green), 0);
    EXPECT_EQ(closable.count(blue), 720 * 1280 - 96 * 96 - 480 * 104) << "over every control of the level";
}

TEST_F(RendererTest, AShakingLockMovesItsWheelsButtonsAndFocusSidewaysAndNothingElse) {
    GameScene game(sdl, {{"ui/lock/wheel.svg", "#FF0000"}, {"ui/lock/submit.svg", "#0000FF"}});
    game.show("L7");  // three wheels
    const Frame still = drawAt(game.renderer, game.stage);
    const Frame shaken = drawAt(game.renderer, game.stage, 720, 1280, {.lockShift = 12.0});
    EXPECT_EQ(still.at(82, 940), red);
    EXPECT_NE(shaken.at(82, 940), red) << "the first wheel's left edge has moved away";
    EXPECT_EQ(shaken.at(82 + 12, 940), red);
    EXPECT_EQ(shaken.at(560 + 12 + 143, 990), blue) << "the submit button moves with the wheels";
    const SDL_Rect changed = shaken.changedFrom(still);
    EXPECT_GE(changed.y, 830) << "the picture above the lock stays";
    EXPECT_LE(changed.y + changed.h, 1150) << "the hint row below it stays";
}

TEST_F(RendererTest, TheWrongCodeIsDrawnWhileItIsHeldThoughTheModelHasTurnedBack) {
    GameScene game(sdl, {});
    game.show("L1");
    game.stage.at("level1/codeDecimal/codeDecimalText").setText("0");
    const Frame reset = drawAt(game.renderer, game.stage);
    const std::vector<std::pair<std::string, std::string>> wrong{{"level1/codeDecimal/codeDecimalText", "8"}};
    const Frame held = drawAt(game.renderer, game.stage, 720, 1280, {.heldTexts = &wrong});
    game.stage.at("level1/codeDecimal/codeDecimalText").setText("8");
    const Frame eight = drawAt(game.renderer, game.stage);
    EXPECT_EQ(held.changedFrom(eight).w, 0) << "drawn as if the wheel still showed 8";
    EXPECT_GT(held.changedFrom(reset).w, 0);
}

TEST_F(RendererTest, TheOpeningDrawsTheSolvedLevelWithItsWheelsLitAfterTheGameHasMovedOn) {
    GameScene game(sdl, {{"ui/lock/wheel-lit.svg", "#00FF00"},
                         {"ui/lock/padlock.svg", "#FF00FF"},
                         {"ui/lock/shackle.svg", "#FF00FF"}});
    game.show("L2");  // level 2, picture level2, three wheels
    const Frame solved = drawAt(game.renderer, game.stage);
    game.renderer.keepSnapshot(game.stage, {});
    game.show("L3");
    const Frame nextLevel = drawAt(game.renderer, game.stage);
    ASSERT_GT(nextLevel.changedFrom(solved).w, 0);

    const Frame started = drawAt(game.renderer, game.stage, 720, 1280, {.opening = 0.0, .openedLevel = 2});
    EXPECT_EQ(started.changedFrom(solved).w, 0) << "the solved level, as it was";
    const Frame open = drawAt(game.renderer, game.stage, 720, 1280, {.opening = 0.5, .openedLevel = 2});
    for (const int x : {82, 214, 346}) EXPECT_EQ(open.at(x + 2, 990), green) << "wheel at " << x << " lit";
    EXPECT_EQ(open.at(632, 990), magenta) << "the padlock over the submit button";
    EXPECT_EQ(open.count(green), 3 * 112 * 108);
    EXPECT_EQ(drawAt(game.renderer, game.stage).changedFrom(nextLevel).w, 0) << "then the next level";
}

TEST_F(RendererTest, TheOpeningOutlivesTheSdlRendererItsSnapshotWasTakenWith) {
    GameScene game(sdl, {{"ui/lock/wheel-lit.svg", "#00FF00"}});
    game.show("L2");
    const Frame solved = drawAt(game.renderer, game.stage);
    game.renderer.keepSnapshot(game.stage, {});
    game.show("L3");
    // A new size brings a new SDL renderer (the window's own pixels on X11), whose textures die with it.
    game.renderer.releaseTextures();
    SDL_DestroyRenderer(sdl);
    sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    game.renderer.useSdlRenderer(sdl, nullptr);
    const Frame started = drawAt(game.renderer, game.stage, 720, 1280, {.opening = 0.0, .openedLevel = 2});
    EXPECT_EQ(started.changedFrom(solved).w, 0) << "the solved level, as it was";
    EXPECT_GT(drawAt(game.renderer, game.stage).changedFrom(solved).w, 0) << "then the next level";
}

TEST_F(RendererTest, TheFocusedButtonIsFramedAndTheHoveredOneStandsOut) {
    GameScene game(sdl, {{"ui/button-start.svg", "#0000FF"}});
    game.show("Menu");
    const Frame plain = drawAt(game.renderer, game.stage);
    const Frame focused = drawAt(game.renderer, game.stage, 720, 1280, {.focusedButton = "buttonStart"});
    const SDL_Rect frame = focused.changedFrom(plain);
    EXPECT_EQ(frame.x, 210 - 10);
    EXPECT_EQ(frame.y, 880 - 10);
    EXPECT_EQ(frame.w, 300 + 20);
    EXPECT_EQ(frame.h, 120 + 20);
    EXPECT_EQ(focused.count(blue), plain.count(blue)) << "the frame lies round the button, leaving it whole";

    const Frame hovered = drawAt(game.renderer, game.stage, 720, 1280, {.hoveredButton = "buttonStart"});
    EXPECT_GT(hovered.count(blue), plain.count(blue)) << "drawn a little larger";
    EXPECT_EQ(hovered.at(210 - 4, 940), blue);
}

TEST_F(RendererTest, AShotIsTheFrameAtDesignSizeWhateverTheWindowsSize) {
    GameScene game(sdl, {});
    game.show("L2");
    const Frame designSized = drawAt(game.renderer, game.stage);
    drawAt(game.renderer, game.stage, 405, 720);  // the window now draws at another scale
    const std::string file = testing::TempDir() + "/pictolock-shot.png";

    const Raster::Texture before(
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8));
    SDL_SetRenderTarget(sdl, before.get());
    ASSERT_TRUE(game.renderer.saveShot(game.stage, {}, file));
    EXPECT_EQ(SDL_GetRenderTarget(sdl), before.get()) << "the render target is put back";
    EXPECT_FALSE(game.renderer.saveShot(game.stage, {}, "/nonexistent/folder/shot.png"));
    EXPECT_EQ(SDL_GetRenderTarget(sdl), before.get());
    SDL_SetRenderTarget(sdl, nullptr);

    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
        cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(shot.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), 720);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), 1280);
    Frame saved{720, 1280, std::vector<std::uint32_t>(720 * 1280)};
    for (int y = 0; y < 1280; ++y)
        std::memcpy(&saved.pixels[static_cast<size_t>(y) * 720],
                    cairo_image_surface_get_data(shot.get()) +
                        static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(shot.get()),
                    720 * 4);
    EXPECT_EQ(saved.changedFrom(designSized).w, 0) << "the shot is the design-sized frame";
    std::filesystem::remove(file);
}

TEST_F(RendererTest, APartialFrameDrawsOnlyWhereItDiffersAndLeavesTheSamePixelsAsAWholeOne) {
    Scene scene(sdl, "a 100 100 200 100 art=t/red.svg\nb 400 600 100 100 art=t/blue.svg\n",
                {button("a"), button("b")});
    // A target that keeps its pixels from frame to frame, as the window's own surface does.
    const Raster::Texture kept(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                 designWidth, designHeight));
    ASSERT_NE(kept, nullptr) << SDL_GetError();
    SDL_SetRenderTarget(sdl, kept.get());
    scene.renderer.setOutputSize(designWidth, designHeight);
    scene.renderer.setPartialFrames(true);
    const SDL_Rect first = scene.renderer.draw(scene.stage, {});
    EXPECT_EQ(std::tuple(first.x, first.y, first.w, first.h), std::tuple(0, 0, designWidth, designHeight))
        << "the first frame is drawn whole";
    const SDL_Rect still = scene.renderer.draw(scene.stage, {});
    EXPECT_EQ(still.w * still.h, 0) << "a frame like the last draws nothing";

    scene.stage.at("b").hide();
    const SDL_Rect changed = scene.renderer.draw(scene.stage, {});
    SDL_Rect box{400, 600, 100, 100};
    EXPECT_TRUE(SDL_HasIntersection(&changed, &box));
    EXPECT_LE(changed.w, 102);
    EXPECT_LE(changed.h, 102) << "only round the hidden button";
    Frame partial{designWidth, designHeight, std::vector<std::uint32_t>(designWidth * designHeight)};
    ASSERT_EQ(
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, partial.pixels.data(), designWidth * 4),
        0);
    SDL_SetRenderTarget(sdl, nullptr);

    scene.renderer.setPartialFrames(false);
    const Frame whole = drawAt(scene.renderer, scene.stage);
    EXPECT_EQ(partial.changedFrom(whole).w, 0) << "the partial frame leaves what a whole one would";
    EXPECT_EQ(whole.at(450, 650), white);
    EXPECT_EQ(whole.at(150, 150), red);
}

TEST_F(RendererTest, AfterAResizeTheOldArtAndTextShowStretchedAtOnceAndTheNextFrameIsSharp) {
    Scene scene(sdl, "a 100 100 200 100 art=t/red.svg\nlabel 100 600 400 100 size=64 bold colour=#000000\n",
                {button("a"), {.name = "label", .kind = ControlKind::Text}});
    scene.stage.at("label").setText("H8");
    const Frame small = drawAt(scene.renderer, scene.stage, 360, 640);
    ASSERT_FALSE(scene.renderer.wantsSharperFrame());

    const Frame stretched = drawAt(scene.renderer, scene.stage);
    EXPECT_TRUE(scene.renderer.wantsSharperFrame()) << "the stretched frame asks for a sharp one";
    // Twice the size: each pixel of the small frame covers two by two, the text's box too (blends may round
    // a step apart).
    const auto differ = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const Rgb a = stretched.at(x, y), b = small.at(x / 2, y / 2);
                n += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
            }
        return n;
    };
    EXPECT_EQ(differ(0, 0, designWidth, designHeight), 0) << "the old frame, stretched";
    EXPECT_GT(stretched.changedFrom(drawAt(scene.renderer, scene.stage)).w, 0)
        << "the text of the old size is blockier than the sharp text";

    EXPECT_FALSE(scene.renderer.wantsSharperFrame());
    Scene fresh(sdl, "a 100 100 200 100 art=t/red.svg\nlabel 100 600 400 100 size=64 bold colour=#000000\n",
                {button("a"), {.name = "label", .kind = ControlKind::Text}});
    fresh.stage.at("label").setText("H8");
    EXPECT_EQ(drawAt(scene.renderer, scene.stage).changedFrom(drawAt(fresh.renderer, fresh.stage)).w, 0)
        << "the sharp frame is what a window opened at that size shows";
}

TEST_F(RendererTest, ArtRasteredAheadOffTheLoopIsWhatTheScreenThenDrawsFromItsCache) {
    Scene scene(sdl, "a 100 100 200 100 art=t/red.svg\nb 400 600 100 100 art=t/blue.svg\n",
                {button("a"), button("b", false)});
    scene.renderer.setOutputSize(designWidth, designHeight);
    using Need = Renderer::ArtNeed;
    const std::vector<Need> needs = scene.renderer.missingArt(scene.stage, {});
    EXPECT_EQ(needs, (std::vector<Need>{{"t/white.svg", 720, 1280}, {"t/red.svg", 200, 100}}))
        << "what the screen shows, once each, at the window's scale";
    for (const Need& need : needs) {
        const auto drawn = drawSvgPixels(scene.svgFonts, *scene.assets.bytes(need.file), need.width,
                                         need.height, scene.renderer.blendsPremultiplied());
        ASSERT_TRUE(drawn) << SDL_GetError();
        scene.renderer.adopt(need, *drawn);
    }
    EXPECT_TRUE(scene.renderer.missingArt(scene.stage, {}).empty());

    const Frame ahead = drawAt(scene.renderer, scene.stage);
    EXPECT_EQ(ahead.at(150, 150), red);
    EXPECT_EQ(ahead.at(450, 650), white);
    scene.renderer.dropCaches();
    EXPECT_EQ(ahead.changedFrom(drawAt(scene.renderer, scene.stage)).w, 0) << "as if rastered on the loop";
}

TEST_F(RendererTest, SvgArtIsStretchedToTheExactPixelSize) {
    const std::string halves =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
        "<rect width=\"10\" height=\"10\" fill=\"#FF0000\"/><rect x=\"10\" width=\"10\" height=\"10\" "
        "fill=\"#0000FF\"/></svg>";
    const SvgFonts fonts(dejaVu().regular, dejaVu().bold);
    const auto raster = rasterizeSvg(sdl, fonts, halves, 30, 40);
    ASSERT_TRUE(raster) << SDL_GetError();
    int w = 0, h = 0;
    SDL_QueryTexture(raster->texture.get(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(std::pair(w, h), std::pair(30, 40));
    const Frame frame =
        capture(30, 40, [&] { SDL_RenderCopy(sdl, raster->texture.get(), nullptr, nullptr); });
    EXPECT_EQ(frame.at(0, 0), red);
    EXPECT_EQ(frame.at(14, 39), red);
    EXPECT_EQ(frame.at(15, 0), blue);
    EXPECT_EQ(frame.at(29, 39), blue);
}

TEST_F(RendererTest, WhatIsNoDrawableSvgGivesNoRaster) {
    struct Case {
        std::string bytes;
        int width, height;
    };
    const SvgFonts fonts(dejaVu().regular, dejaVu().bold);
    for (const Case& c : {Case{"", 10, 10}, Case{"not a picture", 10, 10}, Case{"<svg", 10, 10},
                          Case{solid("red"), 0, 10}, Case{solid("red"), 10, -1}}) {
        SCOPED_TRACE("\"" + c.bytes + "\" at " + std::to_string(c.width) + " x " + std::to_string(c.height));
        SDL_ClearError();
        EXPECT_FALSE(rasterizeSvg(sdl, fonts, c.bytes, c.width, c.height));
        EXPECT_STRNE(SDL_GetError(), "") << "the fault is told";
    }
}

}  // namespace
}  // namespace pictolock::desktop
