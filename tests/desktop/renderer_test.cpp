// The renderer's frames read back pixel by pixel: letterbox, art in its box, text, animations, front-end art,
// partial frames, shots.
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
#include "frontend/scene.h"
#include "levels/lock_paths.h"
#include "tests/desktop/drawing_window.h"

namespace pictolock::desktop {
namespace {

// The pair of faces handed both to the renderer and to the SVG fonts, so a layout's text and text
// inside art use the same ones. The paths are absolute: a machine without DejaVu in this folder
// has no face for the tests that write text.
FontFiles dejaVu() {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    return {dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
}

// A picture of one colour from edge to edge.
std::string solid(const std::string& colour) {
    // The rectangle covers the whole viewBox, so whatever box the art is stretched to, its pixels
    // have exactly this colour and can be counted. The colour goes into the markup as given:
    // "#FF0000" and "red" both work.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
           "<rect width=\"10\" height=\"10\" fill=\"" +
           colour + "\"/></svg>";
}

// A pixel without its alpha. The defaulted comparison is exact in each channel; where blending may
// round, compare with near() instead.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Lets a failed expectation print a colour as rgb(255, 0, 0); without it GoogleTest falls back to
// the raw bytes of the struct. It has to stay in the namespace of Rgb to be found.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, magenta{255, 0, 255};
// The letterbox bars' colour. It differs from the white background of the test screens, so a bar
// never counts as part of the design space.
constexpr Rgb bar{0x2B, 0x2D, 0x42};

// The tolerance holds per channel, not for the sum: {127, 127, 255} is near {129, 125, 255} at 2,
// but not near {130, 127, 255}.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The pixels of one drawn frame.
struct Frame {
    int width = 0;
    int height = 0;
    // Rows from the top down with no padding between them, one 0xAARRGGBB value a pixel: (x, y)
    // sits at y * width + x.
    std::vector<std::uint32_t> pixels;

    // x must lie within the row. The vector's own check throws only for an index beyond the whole
    // frame: in a frame 720 wide, x = 720 on row 0 is index 720, the first pixel of row 1.
    Rgb at(int x, int y) const {
        const std::uint32_t p = pixels.at(static_cast<size_t>(y) * width + x);
        // The shifts bind tighter than the mask: 0xFF2B2D42 gives 0x2B, 0x2D and 0x42. The alpha
        // in the top byte is dropped, so frames are compared by visible colour alone.
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    // Counts exact matches, so the soft edge of a shape, blended with what lies under it, is left
    // out. Together with a probe at two opposite corners the count pins a solid rectangle to its
    // place.
    int count(Rgb colour) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += at(x, y) == colour;
        return n;
    }
    // The smallest rectangle holding every pixel that differs from `other`; w = 0 when none does.
    SDL_Rect changedFrom(const Frame& other) const {
        // The bounds start inside out, so the first differing pixel sets all four. If there is
        // none, maxX stays -1, which is what the return below tests. Both frames must have the
        // same size, as the loop runs over this one's width and height.
        int minX = width, minY = height, maxX = -1, maxY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y) == other.at(x, y)) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
        // The bounds are inclusive, hence the + 1: differences at x 10 and x 14 give a width of 5.
        // Callers test w alone to ask whether two frames are alike.
        return maxX < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
    }
};

// Gives a test its own window and draws into textures instead of onto it, so a frame may have
// whatever size the test asks for. Drawing goes through capture(), which binds a texture, runs the
// drawing and reads the pixels back; drawAt() does this for a renderer and a scene.
class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no test goes
        // on with a null `sdl`.
        ASSERT_TRUE(window_.open("renderer test")) << SDL_GetError();
        sdl = window_.sdl();
    }

    // Whatever `draw` puts into a drawable area of `width` x `height` pixels.
    template <typename Draw>
    Frame capture(int width, int height, Draw&& draw) {
        // A new texture for each call: nothing of an earlier frame is in it, so what is drawn has
        // to cover the whole area. That is why partial frames need KeptPixels instead.
        const Raster::Texture target(
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
        EXPECT_NE(target, nullptr) << SDL_GetError();
        SDL_SetRenderTarget(sdl, target.get());
        draw();
        // Read before the target is switched back, because SDL reads from whichever target is
        // bound at that moment.
        Frame frame = readBack(width, height);
        // Back to the default target before `target` goes out of scope, so the renderer is not
        // left pointing at a texture about to be destroyed.
        SDL_SetRenderTarget(sdl, nullptr);
        return frame;
    }

    // The pixels of the present render target.
    Frame readBack(int width, int height) {
        // The buffer is sized before the read, as SDL writes straight into it. The pitch of width
        // * 4 bytes matches the unpadded rows that Frame::at() counts on.
        Frame frame{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
        EXPECT_EQ(
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), width * 4), 0);
        return frame;
    }

    // Sets the output size on each call, and the renderer keeps it afterwards. Two calls with
    // different sizes on one renderer are therefore a window resize, which the tests of stretched
    // frames make use of.
    Frame drawAt(Renderer& renderer, const Scene& scene, int width = designWidth, int height = designHeight) {
        return capture(width, height, [&] {
            renderer.setOutputSize(width, height);
            renderer.draw(scene);
        });
    }

    DrawingWindow window_;
    // Borrowed, not owned. A test that asks the window for a new renderer must store it here, or
    // capture() would go on using the old one.
    SDL_Renderer* sdl = nullptr;  // the window's
};

// Reports a bad layout without stopping and returns an empty one, because it runs inside
// constructor initialisers: GoogleTest's fatal assertions return from the function without a
// value, which a function with a result does not allow.
Layout parsed(const std::string& text) {
    LayoutParse parse = Layout::parse(text);
    if (parse.error) ADD_FAILURE() << "layout line " << parse.error->line << ": " << parse.error->message;
    return parse.layout ? std::move(*parse.layout) : Layout{};
}

// A layout, the controls it places, and a renderer drawing them.
struct Screen {
    Screen(SDL_Renderer* sdl, Layout parsedLayout, const std::string& assetDir)
        : assets(assetDir),
          layout(std::move(parsedLayout)),
          renderer(sdl, layout, catalogue, assets, dejaVu(), svgFonts) {}

    // The frame the stage shows with the front end's `layer` over it.
    Scene scene(const FrameLayer& layer = {}) const {
        // Composed afresh from the stage as it stands now. A Scene held in a variable does not
        // follow later changes to the stage, so tests call this again after each change they want
        // to see.
        return frontend::composeScene(stage, layout, catalogue, layer);
    }
    // Looks the path up on the screen the stage shows now, so it must be one the layout places
    // there. Boxes of a level about to be left have to be fetched before the screen changes.
    Box boxOf(const std::string& path) const {
        return layout.place(catalogue, stage.screen(), path)->entry->box;
    }

    LevelCatalogue catalogue;
    AssetStore assets;
    SvgFonts svgFonts{dejaVu().regular, dejaVu().bold};
    Layout layout;
    Stage stage;
    // Declared last on purpose: members are built in the order of their declaration, and the
    // renderer's constructor is given the layout, catalogue, assets and fonts above it. It is also
    // destroyed first, while they still exist.
    Renderer renderer;
};

// A screen "Test" with the given controls, the given layout lines under it and solid-colour art on white.
struct TestScreen : Screen {
    // The extra lines are put after the background, inside the section "[screen Test]", until one
    // of them opens a section of its own. The background fills the 720 x 1280 design space at z=0,
    // so a design pixel with nothing over it is white. The asset folder does not exist: art comes
    // from what is kept under "t/".
    TestScreen(SDL_Renderer* sdl, const std::string& lines, std::vector<ControlDesign> controls)
        : Screen(sdl, parsed("[screen Test]\n@background 0 0 720 1280 art=t/white.svg z=0\n" + lines),
                 "/nonexistent") {
        for (const auto& [name, colour] :
             {std::pair{"white", "#FFFFFF"}, std::pair{"red", "#FF0000"}, std::pair{"green", "#00FF00"},
              std::pair{"blue", "#0000FF"}, std::pair{"black", "#000000"}})
            assets.keep("t/" + std::string(name) + ".svg", solid(colour));
        // The screen has to be on the stage before it can be chosen, and its name has to match the
        // layout's section.
        stage.addScreen("Test", std::move(controls));
        stage.setScreen("Test");
    }
};

// The game's own controls, layout and art, with chosen art files swapped for solid colours.
struct GameScreen : Screen {
    // Runs on the source tree's own layout and art. Art under test is replaced by a solid colour,
    // so its box can be found by counting pixels, while the rest of the screen looks as it does in
    // play.
    GameScreen(SDL_Renderer* sdl, const std::vector<std::pair<std::string, std::string>>& solidArt)
        : Screen(sdl, parsed(read(std::filesystem::path(PICTOLOCK_SOURCE_ASSET_DIR) / "layout.txt")),
                 PICTOLOCK_SOURCE_ASSET_DIR) {
        // Kept under the real file's name, so the layout's own reference to that art finds the
        // solid picture.
        for (const auto& [file, colour] : solidArt) assets.keep(file, solid(colour));
        designControls(stage, catalogue);
    }

    // Static because it is called while the base class is still being built. A file that cannot be
    // opened gives an empty text, not an exception.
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
    // The number must be that of a level in the catalogue, as the result is dereferenced at once.
    const LevelSpec& level(int number) const { return *catalogue.levelByNumber(number); }
    // For what the front end adds on top of the game, such as "houseAd/close". Unlike boxOf() it
    // does not depend on the screen the stage shows.
    const Box& frontEndBox(const std::string& name) const { return layout.frontEnd(name)->box; }
};

SDL_Rect toRect(const Box& box) {
    return {box.x, box.y, box.width, box.height};
}

ControlDesign button(std::string name, bool visible = true) {
    return {.name = std::move(name), .kind = ControlKind::Button, .visible = visible};
}

// The design space is scaled by the smaller of width / 720 and height / 1280, and the spare pixels
// are split between two bars. One layout is drawn at six sizes, then the mapping from pixels back
// to design units is checked at the corners, in the middle and just outside.
TEST_F(RendererTest, TheLetterboxCentresTheDesignSpaceAndMapsPixelsBackToIt) {
    TestScreen screen(sdl, "", {});
    struct Case {
        int width, height;
        SDL_Rect design;  // where the design space lands, in pixels
    };
    // At 1000 x 1280 the scale is 1 and the 280 spare columns make bars of 140. At 1080 x 1080 it
    // is 1080 / 1280 = 0.84375: 720 becomes 607.5, rounded to 608, and (1080 - 608) / 2 = 236.
    for (const Case& c : {Case{720, 1280, {0, 0, 720, 1280}}, Case{360, 640, {0, 0, 360, 640}},
                          Case{1000, 1280, {140, 0, 720, 1280}}, Case{720, 1480, {0, 100, 720, 1280}},
                          Case{1080, 1080, {236, 0, 608, 1080}}, Case{1440, 2560, {0, 0, 1440, 2560}}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Frame frame = drawAt(screen.renderer, screen.scene(), c.width, c.height);
        const SDL_Rect& d = c.design;
        const int right = d.x + d.w - 1, bottom = d.y + d.h - 1;
        EXPECT_EQ(frame.at(d.x, d.y), white);
        EXPECT_EQ(frame.at(right, bottom), white);
        // Both corners being white and the count being exactly the area leave no room for a white
        // pixel in the bars or a bar's pixel inside.
        EXPECT_EQ(frame.count(white), d.w * d.h) << "the bars are drawn in their own colour";
        // Without a left bar there is no pixel to look at: x - 1 would be outside the row.
        if (d.x > 0) {
            EXPECT_EQ(frame.at(d.x - 1, d.y), bar);
        }
        if (d.y > 0) {
            EXPECT_EQ(frame.at(d.x, d.y - 1), bar);
        }

        const Renderer& r = screen.renderer;
        // The error a pixel position may carry: 2 design units at a width of 360, about 1.18 at
        // 608, 0.5 at 1440.
        const double pixelInDesign = 1.0 / (d.w / 720.0);  // design units across one pixel
        // Turns "not on the design space" into (-1, -1), so a mapping that wrongly finds nothing
        // fails the comparisons below instead of reading an empty optional.
        const auto designAt = [&](double x, double y) {
            return r.toDesign(x, y).value_or(SDL_Point{-1, -1});
        };
        EXPECT_EQ(designAt(d.x, d.y).x, 0);
        EXPECT_EQ(designAt(d.x, d.y).y, 0);
        // The last pixel need not map to the last unit. At 360 wide, pixel 359 stands for units
        // 718 and 719, and either is within the 2 allowed.
        EXPECT_NEAR(designAt(right, bottom).x, designWidth - 1, pixelInDesign);
        EXPECT_NEAR(designAt(right, bottom).y, designHeight - 1, pixelInDesign);
        EXPECT_NEAR(designAt(d.x + d.w / 2.0, d.y + d.h / 2.0).x, 360, pixelInDesign);
        EXPECT_NEAR(designAt(d.x + d.w / 2.0, d.y + d.h / 2.0).y, 640, pixelInDesign);
        // Where there is no bar, d.x - 1 is -1, a point outside the window, and that has to give
        // nothing as well.
        EXPECT_FALSE(r.toDesign(d.x - 1, d.y)) << "a pixel of the left bar";
        EXPECT_FALSE(r.toDesign(d.x, d.y + d.h)) << "a pixel of the bottom bar";
        EXPECT_FALSE(r.toDesign(right + 1, bottom));
    }
}

// The scales are picked so that the box's edges fall on whole pixels. At 0.75 the box 100, 200,
// 120 x 80 becomes 75, 150, 90 x 60, and exactly 5400 pixels must be red. With an edge between
// pixels an exact count would not hold.
TEST_F(RendererTest, ArtFillsExactlyItsBoxAtEveryScale) {
    TestScreen screen(sdl, "button 100 200 120 80 art=t/red.svg\n", {button("button")});
    for (const double scale : {1.0, 0.5, 0.75, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto px = [&](int design) { return static_cast<int>(std::lround(design * scale)); };
        const Frame frame = drawAt(screen.renderer, screen.scene(), px(720), px(1280));
        const SDL_Rect box{px(100), px(200), px(120), px(80)};
        EXPECT_EQ(frame.count(red), box.w * box.h);
        EXPECT_EQ(frame.at(box.x, box.y), red);
        EXPECT_EQ(frame.at(box.x + box.w - 1, box.y + box.h - 1), red);
        // The pixels just left, right and below must be untouched: art stretched a pixel too far
        // would blend into them.
        EXPECT_EQ(frame.at(box.x - 1, box.y), white);
        EXPECT_EQ(frame.at(box.x + box.w, box.y + box.h - 1), white);
        EXPECT_EQ(frame.at(box.x, box.y + box.h), white);
    }
}

// Red marks what must not show. The panel itself is white, so that only its dot is counted once
// the panel is visible, and "elsewhere" stands in the shared section and belongs to the screen
// "Other" alone.
TEST_F(RendererTest, OnlyWhatTheStageShowsIsDrawn) {
    TestScreen screen(
        sdl,
        "hidden 0 0 100 100 art=t/red.svg\n"
        "panel 200 0 100 100 art=t/white.svg\n"
        "panel/dot 220 20 50 50 art=t/red.svg\n"
        "[shared]\n"
        "elsewhere 400 0 100 100 art=t/red.svg\n",
        {button("hidden", false), {.name = "panel", .visible = false, .children = {button("dot")}}});
    screen.stage.addSharedControl(button("elsewhere"), {"Other"});
    screen.stage.addScreen("Other", {});
    screen.stage.setScreen("Test");
    // One count covers three reasons for not being drawn; the steps after it show them one at a
    // time, which proves the art itself would have been red.
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).count(red), 0)
        << "a hidden control, the child of a hidden control and a shared control of another screen";

    // Each of them does draw once it is shown.
    screen.stage.at("hidden").show();
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).count(red), 100 * 100);
    // Hidden again so that the next count holds the panel's dot alone: 50 * 50, not 50 * 50 + 100
    // * 100.
    screen.stage.at("hidden").hide();
    screen.stage.at("panel").show();
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).count(red), 50 * 50);
    screen.stage.setScreen("Other");
    // The middle of the shared control, whose box runs from 400 to 500 across and from 0 to 100
    // down.
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).at(450, 50), red);
}

// The bar is 400 wide at x 100. A share of 0.45 fills 180 columns, and 1.5 is held to the full
// 400, so the art never runs out of its box.
TEST_F(RendererTest, TheLoadingBarFillsFromItsLeftEdgeByItsScale) {
    TestScreen screen(sdl, "bar 100 400 400 40 art=t/green.svg\n", {{.name = "bar", .scaleX = 0.0}});
    for (const double share : {0.0, 0.45, 1.0, 1.5}) {
        SCOPED_TRACE("scaleX " + std::to_string(share));
        screen.stage.at("bar").setScaleX(share);
        const Frame frame = drawAt(screen.renderer, screen.scene());
        const int fill = static_cast<int>(std::lround(400 * std::min(share, 1.0)));
        EXPECT_EQ(frame.count(green), fill * 40);
        if (fill > 0) {
            EXPECT_EQ(frame.at(100, 420), green) << "the fill starts at the bar's left edge";
        }
        // The first column after the fill. With a share of 0 that is the bar's own left edge, with
        // a full bar it is x 500, just outside the box.
        EXPECT_EQ(frame.at(100 + fill, 420), white);
    }
}

// The text is found by drawing the same screen twice, without and with it, and taking the
// rectangle of changed pixels as its ink. Font rendering differs a little from one place to
// another, so the ink's size and position are checked with a margin, not pixel by pixel.
TEST_F(RendererTest, TextIsWrittenInsideItsBoxAsItsStyleAlignsIt) {
    struct Case {
        const char* align;
        double scale;
    };
    for (const Case& c : {Case{"left", 1.0}, Case{"centre", 1.0}, Case{"right", 1.0}, Case{"centre", 0.5}}) {
        SCOPED_TRACE(std::string(c.align) + " at scale " + std::to_string(c.scale));
        TestScreen screen(
            sdl, "label 100 600 400 100 size=64 bold colour=#000000 align=" + std::string(c.align) + "\n",
            {{.name = "label", .kind = ControlKind::Text}});
        const int width = static_cast<int>(720 * c.scale), height = static_cast<int>(1280 * c.scale);
        const Frame empty = drawAt(screen.renderer, screen.scene(), width, height);
        screen.stage.at("label").setText("H8");
        const Frame written = drawAt(screen.renderer, screen.scene(), width, height);
        const auto px = [&](double design) { return design * c.scale; };

        const SDL_Rect ink = written.changedFrom(empty);
        ASSERT_GT(ink.w, 0) << "the text is drawn";
        EXPECT_GE(ink.x, px(100));
        EXPECT_LE(ink.x + ink.w, px(500));
        EXPECT_GE(ink.y, px(600));
        EXPECT_LE(ink.y + ink.h, px(700));
        // 64 * 0.73 is 46.7 pixels at full scale and 23.4 at half. "H8" is chosen because neither
        // sign reaches below the baseline, so the ink's height is that of a capital.
        EXPECT_NEAR(ink.h, px(64 * 0.73), 3) << "capitals of a 64 px font are about 47 px high";
        EXPECT_NEAR(ink.y + ink.h / 2.0, px(650), 1.5) << "centred down the box";
        // How far the ink is from where its alignment wants it: from the left edge at 100, the
        // right edge at 500 or the middle at 300. The 8 design pixels allowed below leave room for
        // the blank a font keeps beside its glyphs.
        const double across = std::string(c.align) == "left"    ? ink.x - px(100)
                              : std::string(c.align) == "right" ? px(500) - (ink.x + ink.w)
                                                                : std::abs(ink.x + ink.w / 2.0 - px(300));
        EXPECT_LE(across, px(8)) << "the ink sits where the text is aligned";
        // A quarter across and half way down is on the crossbar of the H, where the ink is solid;
        // on an edge the colour would be mixed with the white.
        EXPECT_EQ(written.at(ink.x + ink.w / 4, ink.y + ink.h / 2), (Rgb{0, 0, 0}))
            << "in the style's colour";
    }
}

// A black picture over the whole screen makes its opacity readable from one pixel. The screen must
// be pure white before play and after it, although the control is on the stage throughout.
TEST_F(RendererTest, TheShadowShowsOnlyWhileItFadesOut) {
    TestScreen screen(sdl, "shade 0 0 720 1280 art=t/black.svg animate=fade-out z=30\n",
                      {{.name = "shade", .kind = ControlKind::Animation, .frameCount = 4}});
    Control& shade = screen.stage.at("shade");
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).count(white), 720 * 1280) << "before it plays";
    shade.play();
    struct Step {
        int frame;
        int grey;  // white under black at 1 - frame / 4
    };
    // The white comes through by frame / 4: 255 * 1 / 4 = 63.75, then 127.5, 191.25 and 255,
    // rounded in the table and given a tolerance of 2 for the blend.
    for (const Step& step : {Step{1, 64}, Step{2, 128}, Step{3, 191}, Step{4, 255}}) {
        while (shade.currentFrame() < step.frame) shade.advanceFrame();
        const Rgb seen = drawAt(screen.renderer, screen.scene()).at(360, 640);
        EXPECT_TRUE(near(seen, {step.grey, step.grey, step.grey}, 2))
            << "frame " << step.frame << ": " << seen;
    }
    // Frame 4 already looks white, so the pixels alone cannot tell whether the animation has
    // ended. One more step past the last frame ends it, and playing() confirms that before the
    // final count.
    shade.advanceFrame();
    ASSERT_FALSE(shade.playing());
    EXPECT_EQ(drawAt(screen.renderer, screen.scene()).count(white), 720 * 1280) << "once it has faded";
}

// An animation "reel" of four frames over two pictures, red then blue.
struct ReelScreen : TestScreen {
    // Four frames of the control share two pictures, so turning a frame does not always turn the
    // picture. {n} in the layout's art name stands for the picture's number, 1 or 2.
    explicit ReelScreen(SDL_Renderer* sdl)
        : TestScreen(sdl, "reel 100 200 300 400 art=t/reel-{n}.svg frames=2 z=30\n",
                     {{.name = "reel", .kind = ControlKind::Animation, .frameCount = 4}}) {
        assets.keep("t/reel-1.svg", solid("#FF0000"));
        assets.keep("t/reel-2.svg", solid("#0000FF"));
    }
};

// The need names the size in output pixels, not design units: the box of 300 x 400 in a window of
// 360 x 640, at scale 0.5, asks for 150 x 200. Nothing is asked for before the reel plays, nor
// once its last picture is on show.
TEST_F(RendererTest, ThePictureAnAnimationTurnsToNextIsAskedForAtItsBoxesPixels) {
    ReelScreen screen(sdl);
    Control& reel = screen.stage.at("reel");
    drawAt(screen.renderer, screen.scene(), 360, 640);
    EXPECT_EQ(screen.renderer.nextAnimationFrame(), std::nullopt) << "before it plays";
    reel.play();
    drawAt(screen.renderer, screen.scene(), 360, 640);
    EXPECT_EQ(screen.renderer.nextAnimationFrame(), (Renderer::ArtNeed{"t/reel-2.svg", 150, 200}));
    while (reel.currentFrame() < reel.frameCount()) reel.advanceFrame();
    const Frame last = drawAt(screen.renderer, screen.scene(), 360, 640);
    EXPECT_EQ(last.at(125, 200), (Rgb{0, 0, 255})) << "its last picture is on show";
    EXPECT_EQ(screen.renderer.nextAnimationFrame(), std::nullopt) << "and none is to come";
}

// A pop scales and fades the overlay as a whole, so its child must move towards the screen's
// centre and not its own. The probes are placed where a child scaled about its own middle, or not
// scaled, would give another colour.
TEST_F(RendererTest, APoppingOverlayGrowsAndFadesInWithItsChildren) {
    TestScreen screen(sdl,
                      "overlay 0 0 720 1280 art=t/blue.svg animate=pop z=40\n"
                      "overlay/close 20 20 100 100 art=t/red.svg\n",
                      {{.name = "overlay", .frameCount = 4, .children = {button("close")}}});
    Control& overlay = screen.stage.at("overlay");
    overlay.play();
    overlay.advanceFrame();  // frame 2 of 4: drawn at 95 % about the screen's centre, half opaque
    const Frame half = drawAt(screen.renderer, screen.scene());
    // Blue at half opacity over white: red and green fall from 255 to about 127, blue stays at
    // 255.
    const Rgb halfBlue{127, 127, 255};
    // The overlay at 95 % covers 360 - 342 = 18 to 702 across, so x 10 shows the background.
    EXPECT_EQ(half.at(10, 640), white) << "outside the shrunken overlay";
    EXPECT_TRUE(near(half.at(360, 640), halfBlue, 2)) << half.at(360, 640);
    // The close button shrinks towards the same centre: from x 20..120 to 37..132, y 20..120 to 51..146.
    EXPECT_TRUE(near(half.at(30, 60), halfBlue, 2)) << half.at(30, 60);
    // This point and the one before it lie in the button's resting box of 20 to 120, but above and
    // left of its shrunken one, so they must show the overlay alone.
    EXPECT_TRUE(near(half.at(60, 48), halfBlue, 2)) << half.at(60, 48);
    // This one lies outside the resting box and inside the shrunken one. Half of 255 over {127,
    // 127, 255} gives (255 + 127) / 2 = 191 for red, and about 64 and 128 for green and blue, so
    // the child fades with its parent.
    EXPECT_TRUE(near(half.at(128, 140), {191, 64, 128}, 3))
        << "half red over half blue: " << half.at(128, 140);
    EXPECT_TRUE(near(half.at(135, 100), halfBlue, 2)) << half.at(135, 100);

    while (overlay.playing()) overlay.advanceFrame();
    // Once play is over neither scale nor fade is left: colours and counts are exact again.
    const Frame open = drawAt(screen.renderer, screen.scene());
    EXPECT_EQ(open.at(0, 0), blue);
    EXPECT_EQ(open.count(red), 100 * 100) << "the still overlay draws its button in its box";
    EXPECT_EQ(open.at(20, 20), red);
}

// The picture is white throughout and only its opacity falls off towards the rim, so over white
// nothing may become darker. It would if pixels already multiplied by their alpha were blended as
// if they were not: the half-clear rim would turn into a grey ring.
TEST_F(RendererTest, SoftEdgesOnWhiteStayWhite) {
    TestScreen screen(sdl, "glow 200 400 300 300 art=t/glow.svg\n", {{.name = "glow"}});
    screen.assets.keep(
        "t/glow.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 "
        "100\"><defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FFFFFF\"/>"
        "<stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/></radialGradient></defs>"
        "<circle cx=\"50\" cy=\"50\" r=\"50\" fill=\"url(#g)\"/></svg>");
    for (const double scale : {1.0, 0.6}) {
        const int width = static_cast<int>(720 * scale), height = static_cast<int>(1280 * scale);
        const Frame frame = drawAt(screen.renderer, screen.scene(), width, height);
        // The darkest red or blue value in the whole frame. The limit of 250 leaves a few steps
        // for rounding in the blend; a ring from wrong blending would fall well below it.
        int darkest = 255;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) darkest = std::min({darkest, frame.at(x, y).r, frame.at(x, y).b});
        EXPECT_GE(darkest, 250) << "at scale " << scale;
    }
}

// With solid art the frame becomes a filled rectangle, so its area can be counted. The same
// magenta must be absent when no wheel is chosen.
TEST_F(RendererTest, TheFocusFrameGoesRoundTheChosenWheelsColumn) {
    GameScreen game(sdl, {{"ui/lock/focus.svg", "#FF00FF"}});
    struct Case {
        int level;  // 0: the menu
        int wheel;
        bool framed;
    };
    // Unframed are wheel 0, a number beyond the level's wheels and the menu, which has no lock.
    // Level 2 has its limit tested from both sides: wheel 3 is framed, wheel 4 is not.
    for (const Case& c : {Case{1, 1, true}, Case{2, 3, true}, Case{4, 1, true}, Case{4, 2, true},
                          Case{4, 0, false}, Case{4, 5, false}, Case{2, 4, false}, Case{0, 1, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " wheel " + std::to_string(c.wheel));
        game.show(c.level ? std::string(game.level(c.level).label) : "Menu");
        const Frame frame = drawAt(game.renderer, game.scene({.focusedWheel = c.wheel}));
        if (!c.framed) {
            EXPECT_EQ(frame.count(magenta), 0);
            continue;
        }
        // From the top of the wheel's step forward to the bottom of its step back, a margin round them.
        const LevelSpec& level = game.level(c.level);
        // The level's screen is the one shown, which boxOf() needs to find these paths.
        const Box up = game.boxOf(lockPath(level, LockPart::StepForward, c.wheel));
        const Box down = game.boxOf(lockPath(level, LockPart::StepBack, c.wheel));
        const int left = up.x - frontend::wheelFocusMargin, top = up.y - frontend::wheelFocusMargin;
        const int right = up.x + up.width + frontend::wheelFocusMargin;
        const int bottom = down.y + down.height + frontend::wheelFocusMargin;
        // `right` and `bottom` are one past the frame, so the differences are its size and the
        // last corner is at - 1. A full count also means that no control of the wheel is painted
        // over the frame.
        EXPECT_EQ(frame.count(magenta), (right - left) * (bottom - top));
        EXPECT_EQ(frame.at(left, top), magenta);
        EXPECT_EQ(frame.at(right - 1, bottom - 1), magenta);
    }
}

// Wheel 2 of level 4 does get a frame when the overlay is hidden, as the test above shows, so a
// count of 0 can only come from the overlay covering it.
TEST_F(RendererTest, TheFocusFrameLiesUnderTheOverlay) {
    GameScreen game(sdl, {{"ui/lock/focus.svg", "#FF00FF"}, {"ui/info-page.svg", "#0000FF"}});
    game.show("L4");
    game.stage.at("infoPage").show();
    EXPECT_EQ(drawAt(game.renderer, game.scene({.focusedWheel = 2})).count(magenta), 0);
}

// Each part of the ad gets a colour of its own, so one frame tells which parts are there. The
// countdown and the close button must never show together.
TEST_F(RendererTest, TheHouseAdCoversTheScreenAndItsCloseButtonWaitsForTheCountdown) {
    GameScreen game(sdl, {{"ui/house-ad.svg", "#0000FF"},
                          {"ui/button-close.svg", "#FF0000"},
                          {"ui/house-ad-countdown.svg", "#00FF00"},
                          {"ui/house-ad-action.svg", "#FF00FF"}});
    game.show("L4");
    const Box close = game.frontEndBox("houseAd/close"), countdown = game.frontEndBox("houseAd/countdown");
    const Box action = game.frontEndBox("houseAd/getFullEdition");
    EXPECT_EQ(drawAt(game.renderer, game.scene()).count(blue), 0);

    const Frame counting = drawAt(game.renderer, game.scene({.houseAdShown = true, .houseAdCountdown = 2}));
    EXPECT_EQ(counting.count(red), 0) << "no close button during the countdown";
    EXPECT_EQ(counting.at(countdown.x, countdown.y), green);
    // Bounds instead of an exact area, because the digits cover part of the ring's picture and
    // their shape depends on the font. More than half must stay green, but not the whole box.
    EXPECT_GT(counting.count(green), countdown.width * countdown.height / 2);
    EXPECT_LT(counting.count(green), countdown.width * countdown.height)
        << "the seconds are written on the ring";
    EXPECT_EQ(counting.count(magenta), action.width * action.height) << "the one action";
    EXPECT_EQ(counting.at(action.x, action.y), magenta);

    // No countdown is given, which is the state in which the ad may be closed: the close button
    // appears and the ring goes.
    const Frame closable = drawAt(game.renderer, game.scene({.houseAdShown = true}));
    EXPECT_EQ(closable.count(red), close.width * close.height);
    EXPECT_EQ(closable.at(close.x, close.y), red);
    EXPECT_EQ(closable.count(green), 0);
    // 720 * 1280 is 921600; taking off the two buttons must leave exactly the ad. One control of
    // the level showing through, or the two buttons overlapping, would change the sum.
    EXPECT_EQ(closable.count(blue), 720 * 1280 - close.width * close.height - action.width * action.height)
        << "over every control of the level";
}

// The shift is part of the scene alone: the boxes from the layout stay where they are, so the
// moved art is looked for at box + 12.
TEST_F(RendererTest, AShakingLockMovesItsWheelsButtonsAndFocusSidewaysAndNothingElse) {
    GameScreen game(sdl, {{"ui/lock/wheel.svg", "#FF0000"}, {"ui/lock/submit.svg", "#0000FF"}});
    game.show("L7");  // three wheels
    const LevelSpec& level = game.level(7);
    const Box wheel = game.boxOf(lockPath(level, LockPart::Display, 1));
    const Box submit = game.boxOf(lockPath(level, LockPart::Submit));
    const int middle = wheel.y + wheel.height / 2;
    constexpr int shift = 12;
    const Frame still = drawAt(game.renderer, game.scene());
    const Frame shaken = drawAt(game.renderer, game.scene({.lockShift = shift}));
    EXPECT_EQ(still.at(wheel.x, middle), red);
    EXPECT_NE(shaken.at(wheel.x, middle), red) << "the first wheel's left edge has moved away";
    EXPECT_EQ(shaken.at(wheel.x + shift, middle), red);
    // The right edge plus 12 lies outside the resting button, so it is blue only if the button
    // moved.
    EXPECT_EQ(shaken.at(submit.x + submit.width - 1 + shift, submit.y + submit.height / 2), blue)
        << "the submit button moves with the wheels";
    // The changed area must lie between the top of the step forward and the bottom of the step
    // back of the first wheel. Only the height is checked, since the movement goes sideways.
    const SDL_Rect changed = shaken.changedFrom(still);
    const Box top = game.boxOf(lockPath(level, LockPart::StepForward, 1));
    const Box bottom = game.boxOf(lockPath(level, LockPart::StepBack, 1));
    EXPECT_GE(changed.y, top.y) << "the picture above the lock stays";
    EXPECT_LE(changed.y + changed.h, bottom.y + bottom.height) << "the hint row below it stays";
}

// The stage already says "0" while the scene is told to draw "8" in its place. The frame is
// compared with one in which the stage itself says "8", so the held text must get the very style
// and position of a real one.
TEST_F(RendererTest, TheWrongCodeIsDrawnWhileItIsHeldThoughTheModelHasTurnedBack) {
    GameScreen game(sdl, {});
    game.show("L1");
    const std::string wheel = lockPath(game.level(1), LockPart::DisplayText);
    game.stage.at(wheel).setText("0");
    const Frame reset = drawAt(game.renderer, game.scene());
    const FrameLayer wrong{.heldTexts = std::vector<std::pair<std::string, std::string>>{{wheel, "8"}}};
    const Frame held = drawAt(game.renderer, game.scene(wrong));
    game.stage.at(wheel).setText("8");
    const Frame eight = drawAt(game.renderer, game.scene());
    EXPECT_EQ(held.changedFrom(eight).w, 0) << "drawn as if the wheel still showed 8";
    // Guards the line above: if no text were drawn in any of the three frames, they would be alike
    // and that check would pass.
    EXPECT_GT(held.changedFrom(reset).w, 0);
}

// The snapshot is taken while the stage still shows the solved level; the stage then moves on, and
// the opening must be drawn from the snapshot and not from the new level under it.
TEST_F(RendererTest, TheOpeningDrawsTheSolvedLevelWithItsWheelsLitAfterTheGameHasMovedOn) {
    GameScreen game(sdl, {{"ui/lock/wheel-lit.svg", "#00FF00"},
                          {"ui/lock/padlock.svg", "#FF00FF"},
                          {"ui/lock/shackle.svg", "#FF00FF"}});
    const LevelSpec& solved = game.level(2);
    game.show(std::string(solved.label));
    const Frame solvedFrame = drawAt(game.renderer, game.scene());
    // Comes after a drawn frame, which has set the output size, and before show() changes the
    // screen.
    game.renderer.keepSnapshot(game.scene(frontend::solvedLevelLayer({})));
    // Fetched now because boxOf() looks on the present screen; after the change these paths would
    // be looked up on the next level's.
    std::vector<Box> wheels;
    for (int w = 1; w <= solved.wheelCount; ++w)
        wheels.push_back(game.boxOf(lockPath(solved, LockPart::Display, w)));
    game.show(std::string(game.level(3).label));
    const Frame nextLevel = drawAt(game.renderer, game.scene());
    // Levels 2 and 3 must look different, or finding the solved level in the opening would prove
    // nothing.
    ASSERT_GT(nextLevel.changedFrom(solvedFrame).w, 0);

    const Frame started = drawAt(game.renderer, game.scene({.opening = 0.0, .openedLevel = 2}));
    EXPECT_EQ(started.changedFrom(solvedFrame).w, 0) << "the solved level, as it was";
    const Frame open = drawAt(game.renderer, game.scene({.opening = 0.5, .openedLevel = 2}));
    int litPixels = 0;
    for (const Box& wheel : wheels) {
        // Two pixels inside the left edge, clear of the digit in the middle of the wheel.
        EXPECT_EQ(open.at(wheel.x + 2, wheel.y + wheel.height / 2), green)
            << "wheel at " << wheel.x << " lit";
        litPixels += wheel.width * wheel.height;
    }
    const Box padlock = game.frontEndBox("lockOpenBody");
    EXPECT_EQ(open.at(padlock.x + padlock.width / 2, padlock.y + padlock.height / 2), magenta)
        << "the padlock over the submit button";
    // The sum of the wheels' full boxes: each wheel is lit over its whole area, and no green shows
    // anywhere else.
    EXPECT_EQ(open.count(green), litPixels);
    EXPECT_EQ(drawAt(game.renderer, game.scene()).changedFrom(nextLevel).w, 0) << "then the next level";
}

// SDL textures belong to the renderer they were made with. hasSnapshot() must still hold after the
// textures are released, and the first frame of the opening must come out the same with the new
// renderer.
TEST_F(RendererTest, TheOpeningOutlivesTheSdlRendererItsSnapshotWasTakenWith) {
    GameScreen game(sdl, {{"ui/lock/wheel-lit.svg", "#00FF00"}});
    game.show("L2");
    const Frame solved = drawAt(game.renderer, game.scene());
    game.renderer.keepSnapshot(game.scene(frontend::solvedLevelLayer({})));
    game.show("L3");
    // A new size brings a new SDL renderer (the window's own pixels on X11), whose textures die with it.
    game.renderer.releaseTextures();
    // The order matters: textures are released while their SDL renderer still exists, then the
    // window makes the new one, and only then is it handed over. The fixture's `sdl` is replaced
    // too, since capture() makes its textures with it.
    sdl = window_.newRenderer();
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    game.renderer.useSdlRenderer(sdl, nullptr);
    ASSERT_TRUE(game.renderer.hasSnapshot());
    const Frame started = drawAt(game.renderer, game.scene({.opening = 0.0, .openedLevel = 2}));
    EXPECT_EQ(started.changedFrom(solved).w, 0) << "the solved level, as it was";
    EXPECT_GT(drawAt(game.renderer, game.scene()).changedFrom(solved).w, 0) << "then the next level";
}

// Focus is found as the rectangle of changed pixels, so the ring's outer edge is measured without
// knowing its colours. It must be the button's box plus the margin on both sides.
TEST_F(RendererTest, TheFocusedButtonIsFramedAndTheHoveredOneStandsOut) {
    GameScreen game(sdl, {{"ui/button-start.svg", "#0000FF"}});
    game.show("Menu");
    const Box start = game.boxOf("buttonStart");
    const Frame plain = drawAt(game.renderer, game.scene());
    const Frame focused = drawAt(game.renderer, game.scene({.focusedButton = "buttonStart"}));
    const SDL_Rect frame = focused.changedFrom(plain);
    EXPECT_EQ(frame.x, start.x - frontend::buttonFocusMargin);
    EXPECT_EQ(frame.y, start.y - frontend::buttonFocusMargin);
    EXPECT_EQ(frame.w, start.width + 2 * frontend::buttonFocusMargin);
    EXPECT_EQ(frame.h, start.height + 2 * frontend::buttonFocusMargin);
    // The same number of blue pixels as before: a ring reaching into the button would cover some.
    EXPECT_EQ(focused.count(blue), plain.count(blue)) << "the frame lies round the button, leaving it whole";

    const Frame hovered = drawAt(game.renderer, game.scene({.hoveredButton = "buttonStart"}));
    EXPECT_GT(hovered.count(blue), plain.count(blue)) << "drawn a little larger";
    // Four pixels left of the resting box, where blue can come only from the enlarged button.
    EXPECT_EQ(hovered.at(start.x - 4, start.y + start.height / 2), blue);
}

// Saving a shot must not depend on the state the renderer was left in, nor change the bound
// target. The window's frame is therefore drawn at another size first, and a target of the test's
// own is bound while the shots are taken.
TEST_F(RendererTest, AShotIsTheFrameAtDesignSizeWhateverTheWindowsSize) {
    GameScreen game(sdl, {});
    game.show("L2");
    const Frame designSized = drawAt(game.renderer, game.scene());
    drawAt(game.renderer, game.scene(), 405, 720);  // the window now draws at another scale
    const std::string file = testing::TempDir() + "/pictolock-shot.png";

    // At 8 x 8 it is far smaller than a shot, so the shot cannot have been read from it; its
    // pointer serves to see that the same target comes back.
    const Raster::Texture before(
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8));
    SDL_SetRenderTarget(sdl, before.get());
    ASSERT_TRUE(game.renderer.saveShot(game.scene(), file));
    EXPECT_EQ(SDL_GetRenderTarget(sdl), before.get()) << "the render target is put back";
    // A path that cannot be written. The failing way out must put the target back just like the
    // successful one.
    EXPECT_FALSE(game.renderer.saveShot(game.scene(), "/nonexistent/folder/shot.png"));
    EXPECT_EQ(SDL_GetRenderTarget(sdl), before.get());
    SDL_SetRenderTarget(sdl, nullptr);

    // Cairo answers a file it cannot read with a surface in an error state, not with null, so the
    // status is checked before its size and data are used.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> shot(
        cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(shot.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), 720);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), 1280);
    Frame saved{720, 1280, std::vector<std::uint32_t>(720 * 1280)};
    // Copied row by row, because Cairo's stride may be wider than 720 * 4 bytes while Frame
    // expects no gap. Cairo's 32-bit formats keep red, green and blue in the same bits as
    // ARGB8888.
    for (int y = 0; y < 1280; ++y)
        std::memcpy(&saved.pixels[static_cast<size_t>(y) * 720],
                    cairo_image_surface_get_data(shot.get()) +
                        static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(shot.get()),
                    720 * 4);
    EXPECT_EQ(saved.changedFrom(designSized).w, 0) << "the shot is the design-sized frame";
    std::filesystem::remove(file);
}

// A target that keeps its pixels from frame to frame, as the window's own surface does, drawn into with
// partial frames.
class KeptPixels {
public:
    // Switches the borrowed renderer to partial frames for as long as this object lives. Renderer
    // and SDL renderer must outlive it, so tests put it in an inner block declared after the
    // screen.
    KeptPixels(SDL_Renderer* sdl, Renderer& renderer, int width = designWidth, int height = designHeight)
        : texture_(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height)),
          sdl_(sdl),
          renderer_(renderer),
          width_(width),
          height_(height) {
        EXPECT_NE(texture_, nullptr) << SDL_GetError();
        renderer.setOutputSize(width, height);
        renderer.setPartialFrames(true);
    }
    // Whole frames again: the drawAt() that usually follows draws into a new texture, where a
    // partial frame would leave the rest undefined.
    ~KeptPixels() { renderer_.setPartialFrames(false); }

    // Draws the scene where it differs from the last; answers the area drawn.
    SDL_Rect draw(const Scene& scene) {
        // The same texture is bound for each draw and never cleared here, so what the renderer
        // leaves out keeps the pixels of earlier frames.
        SDL_SetRenderTarget(sdl_, texture_.get());
        const SDL_Rect drawn = renderer_.draw(scene);
        SDL_SetRenderTarget(sdl_, nullptr);
        return drawn;
    }
    // What has built up from the frames so far. Read it before the object goes, as the pixels live
    // in its texture.
    Frame pixels() {
        SDL_SetRenderTarget(sdl_, texture_.get());
        Frame frame{width_, height_, std::vector<std::uint32_t>(static_cast<size_t>(width_) * height_)};
        EXPECT_EQ(
            SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), width_ * 4),
            0);
        SDL_SetRenderTarget(sdl_, nullptr);
        return frame;
    }

private:
    Raster::Texture texture_;
    SDL_Renderer* sdl_;
    Renderer& renderer_;
    int width_, height_;
};

// Pixels alone would not show that less was drawn, and the reported area alone would not show that
// enough was, so both are checked: the area against the hidden button's box, the kept pixels
// against a whole frame of the same scene.
TEST_F(RendererTest, APartialFrameDrawsOnlyWhereItDiffersAndLeavesTheSamePixelsAsAWholeOne) {
    TestScreen screen(sdl, "a 100 100 200 100 art=t/red.svg\nb 400 600 100 100 art=t/blue.svg\n",
                      {button("a"), button("b")});
    Frame partial;
    {
        KeptPixels window(sdl, screen.renderer);
        const SDL_Rect first = window.draw(screen.scene());
        EXPECT_EQ(std::tuple(first.x, first.y, first.w, first.h), std::tuple(0, 0, designWidth, designHeight))
            << "the first frame is drawn whole";
        const SDL_Rect still = window.draw(screen.scene());
        EXPECT_EQ(still.w * still.h, 0) << "a frame like the last draws nothing";

        screen.stage.at("b").hide();
        const SDL_Rect changed = window.draw(screen.scene());
        const SDL_Rect box = toRect(screen.boxOf("b"));
        EXPECT_TRUE(SDL_HasIntersection(&changed, &box));
        // One spare pixel on each side, for edges rounded outwards.
        EXPECT_LE(changed.w, box.w + 2);
        EXPECT_LE(changed.h, box.h + 2) << "only round the hidden button";
        partial = window.pixels();
    }
    const Frame whole = drawAt(screen.renderer, screen.scene());
    EXPECT_EQ(partial.changedFrom(whole).w, 0) << "the partial frame leaves what a whole one would";
    // Guards the comparison: both frames could be equally wrong. The hidden button's middle must
    // be background and the other button still there.
    EXPECT_EQ(whole.at(450, 650), white);
    EXPECT_EQ(whole.at(150, 150), red);
}

TEST_F(RendererTest, APartialFrameOfTheSameSceneReplacesTheAnimationsStandInOnceItsNextPictureComes) {
    ReelScreen screen(sdl);
    Control& reel = screen.stage.at("reel");
    reel.play();
    KeptPixels window(sdl, screen.renderer);
    window.draw(screen.scene());
    const std::optional<Renderer::ArtNeed> next = screen.renderer.nextAnimationFrame();
    ASSERT_TRUE(next);
    // The next picture is being drawn off the loop while the reel turns to it.
    screen.renderer.awaitAnimationFrame(next);
    while (reel.currentFrame() < reel.frameCount()) reel.advanceFrame();
    window.draw(screen.scene());
    EXPECT_EQ(window.pixels().at(250, 400), red) << "the picture on show stands in meanwhile";
    // Drawn once more so that the last scene equals the next one. What is drawn after adopting the
    // picture can then only come from the picture itself.
    window.draw(screen.scene());
    // Made with the renderer's own answers on packing and premultiplied alpha, so that the pixels
    // have the form it takes when they are adopted.
    const auto drawn = drawSvgFor(screen.svgFonts, solid("#0000FF"), next->width, next->height,
                                  screen.renderer.packsArt(), screen.renderer.blendsPremultiplied());
    ASSERT_TRUE(drawn);
    screen.renderer.adoptAnimationFrame(*next, *drawn);
    const SDL_Rect replaced = window.draw(screen.scene());
    EXPECT_GT(replaced.w * replaced.h, 0) << "the same scene as the last, its stand-in replaced";
    EXPECT_EQ(window.pixels().at(250, 400), blue);
}

// The pixels of `a` that differ from `b` by more than a few steps in some channel: all of them (`shift` 0),
// or only those whose colour also lies outside what `b` shows within `shift` pixels of them, as a picture
// moved by part of a pixel would.
constexpr int steps = 8;
// With `shift` 0 the neighbourhood is the pixel itself, so whatever passes the first check is
// counted. With 1 the nine pixels around give a range per channel: a grey of 128 beside an edge
// from 0 to 255 is accepted as that edge moved by part of a pixel, while the same grey within
// plain white is counted.
int differing(const Frame& a, const Frame& b, int shift) {
    int out = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y);
            Rgb low = b.at(x, y), high = low;
            if (std::max({std::abs(p.r - low.r), std::abs(p.g - low.g), std::abs(p.b - low.b)}) <= steps)
                continue;
            for (int dy = -shift; dy <= shift; ++dy)
                for (int dx = -shift; dx <= shift; ++dx) {
                    // Held to the frame, so a pixel at the border compares with its own side
                    // instead of reading outside.
                    const int nx = std::clamp(x + dx, 0, a.width - 1),
                              ny = std::clamp(y + dy, 0, a.height - 1);
                    const Rgb q = b.at(nx, ny);
                    low = {std::min(low.r, q.r), std::min(low.g, q.g), std::min(low.b, q.b)};
                    high = {std::max(high.r, q.r), std::max(high.g, q.g), std::max(high.b, q.b)};
                }
            const auto outside = [&](int v, int lo, int hi) { return v < lo - steps || v > hi + steps; };
            // One channel out of range is enough, and a pixel adds at most 1 however many are.
            out += outside(p.r, low.r, high.r) || outside(p.g, low.g, high.g) || outside(p.b, low.b, high.b);
        }
    return out;
}

TEST_F(RendererTest, TheIntroPlayedFromItsPartsShowsEachOfItsWholePictures) {
    // The intro as the window plays it (partial frames, each picture from the parts listed beside its
    // frames) against the same frames drawn whole, at the design size and at a size where the parts' edges
    // fall between pixels.
    for (const auto& [width, height] : {std::pair{designWidth, designHeight}, std::pair{540, 960}}) {
        // Two games run in step: one draws the intro from its parts as partial frames into one
        // kept texture, the other draws the whole pictures afresh.
        GameScreen parted(sdl, {});
        GameScreen whole(sdl, {});
        whole.assets.keep("intro/parts.txt", "");  // no parts: every picture is drawn whole
        for (GameScreen* game : {&parted, &whole}) {
            game->show("Name");
            game->stage.at("nameMC").play();
        }
        const Raster::Texture kept(
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
        parted.renderer.setOutputSize(width, height);
        parted.renderer.setPartialFrames(true);
        const auto listed = readPartsList(parted.assets.bytes("intro/parts.txt").value_or(""));
        // With an empty list both games would draw whole pictures and agree without testing any
        // part.
        ASSERT_FALSE(listed.empty());
        std::string lastPicture;
        int pictures = 0;
        for (int frame = 1; frame <= introFrameCount; ++frame) {
            SDL_SetRenderTarget(sdl, kept.get());
            // Drawn on each frame, even if the picture has not changed, since a partial frame
            // builds on the one before it.
            const SDL_Rect drawn = parted.renderer.draw(parted.scene());
            const Scene scene = whole.scene();
            const auto intro = std::find_if(scene.begin(), scene.end(),
                                            [](const SceneItem& item) { return item.animationFrame; });
            // Checked before `intro` is read: a scene without an animation frame would leave it at
            // the end.
            ASSERT_NE(intro, scene.end());
            const std::string picture = intro->art;
            // Read while the kept texture is still bound, and only when the picture turns, because
            // reading a whole frame back for each of the intro's frames would add nothing new.
            const Frame fromParts = picture != lastPicture ? readBack(width, height) : Frame{};
            SDL_SetRenderTarget(sdl, nullptr);
            if (picture != lastPicture) {
                ++pictures;
                const Frame fromWhole = drawAt(whole.renderer, scene, width, height);
                // At the design size the parts give the very pixels of the whole picture, but for a part
                // drawn faded or cut from the one raster of a part several pictures share: the name rising
                // into place lies up to half a design pixel from where the picture has it, and the flourish
                // being written is the whole one cut with a dot of ink on its end, not the shorter stroke
                // itself. At a scale where a part's box falls between pixels it is moved by part of a pixel,
                // which only a few pixels of its thinnest lines' soft edges show beyond that (a part out of
                // place shows thousands).
                const auto& parts = listed.at(picture).parts;
                const bool shared = std::any_of(parts.begin(), parts.end(), [](const PicturedParts::Part& p) {
                    return p.opacity < 1.0 || p.clip;
                });
                if (width == designWidth && !shared)
                    EXPECT_EQ(differing(fromParts, fromWhole, 0), 0) << picture;
                else
                    EXPECT_LE(differing(fromParts, fromWhole, 1), 32) << picture << " at " << width;
                // The first frame is drawn whole and is left out. At 720 x 1280 the limit is
                // 460800 pixels; redrawing the whole screen for a turn of the picture would exceed
                // it.
                if (frame > 1 && drawn.w * drawn.h > 0) {
                    EXPECT_LT(drawn.w * drawn.h, width * height / 2)
                        << picture << ": only where the parts changed is drawn";
                }
            }
            lastPicture = picture;
            // Both stages tick together, or the two frames compared would be of different
            // pictures.
            for (GameScreen* game : {&parted, &whole}) game->stage.tick();
        }
        parted.renderer.setPartialFrames(false);
        // The number of times the picture turned, the first one included. An intro that stood
        // still would pass the comparisons but not this count.
        EXPECT_EQ(pictures, 30);
    }
}

// The Tab key's frame is not a control of the stage, so its old place must be found from the
// change in the scene's layer alone. Missing it would leave a ring standing round the action.
TEST_F(RendererTest, APartialFrameRedrawsTheTabKeysFrameAsItMovesOverTheHouseAd) {
    GameScreen game(sdl, {});
    game.show("L4");
    const FrameLayer onAction{.houseAdShown = true, .focusedButton = "houseAd/getFullEdition"};
    const FrameLayer onClose{.houseAdShown = true, .focusedButton = "houseAd/close"};
    Frame partial;
    {
        KeptPixels window(sdl, game.renderer);
        window.draw(game.scene(onAction));
        const SDL_Rect changed = window.draw(game.scene(onClose));
        const Box action = game.frontEndBox("houseAd/getFullEdition");
        const SDL_Rect oldFrame{
            action.x - frontend::buttonFocusMargin, action.y - frontend::buttonFocusMargin,
            action.width + 2 * frontend::buttonFocusMargin, action.height + 2 * frontend::buttonFocusMargin};
        SDL_Rect covered;
        // The intersection equals the old ring's rectangle exactly when the changed area contains
        // all of it, which is what the next line asks.
        ASSERT_TRUE(SDL_IntersectRect(&changed, &oldFrame, &covered));
        EXPECT_TRUE(covered.w == oldFrame.w && covered.h == oldFrame.h) << "where the frame was drawn again";
        partial = window.pixels();
    }
    EXPECT_EQ(partial.changedFrom(drawAt(game.renderer, game.scene(onClose))).w, 0)
        << "the frame has gone from the action to the close button";
}

TEST_F(RendererTest, APartialFrameOfTheOpeningRedrawsTheLockOverTheKeptLevel) {
    GameScreen game(sdl, {});
    game.show("L2");
    // Set by hand, as no frame has been drawn yet to give the renderer a size before it takes the
    // snapshot.
    game.renderer.setOutputSize(designWidth, designHeight);
    game.renderer.keepSnapshot(game.scene(frontend::solvedLevelLayer({})));
    game.show("L3");
    Frame partial;
    {
        KeptPixels window(sdl, game.renderer);
        // Puts level 3 into the kept pixels first, so that the opening has to replace another
        // level and not an empty texture.
        window.draw(game.scene());
        const SDL_Rect first = window.draw(game.scene({.opening = 0.0, .openedLevel = 2}));
        EXPECT_EQ(first.w * first.h, designWidth * designHeight) << "the solved level comes back whole";
        // From one step of the opening to the next the level beneath is the same. Nothing above
        // the shackle at its highest may be drawn, with one pixel spare for rounding.
        const SDL_Rect changed = window.draw(game.scene({.opening = 0.5, .openedLevel = 2}));
        const Box top = game.frontEndBox("lockOpenShackle");
        EXPECT_GE(changed.y, top.y - frontend::shackleRise - 1) << "only the lock lights up and opens";
        EXPECT_GT(changed.w * changed.h, 0);
        partial = window.pixels();
    }
    EXPECT_EQ(partial.changedFrom(drawAt(game.renderer, game.scene({.opening = 0.5, .openedLevel = 2}))).w,
              0);
}

// The scene is written out by hand, without a stage, so that each kind of item is tested apart
// from how scenes are composed. Items are painted in the order of the list: the paper comes first,
// or it would cover the others.
TEST_F(RendererTest, EachItemOfAHandMadeSceneIsPaintedInItsPlaceAndOpacity) {
    TestScreen screen(sdl, "", {});
    using frontend::SceneItemKind;
    const Scene scene{
        {.kind = SceneItemKind::Paper, .box = {0, 0, designWidth, designHeight}, .rgb = 0xFFFFFF},
        {.kind = SceneItemKind::Rectangle, .area = {100, 100, 50, 50}, .rgb = 0xFF0000},
        {.kind = SceneItemKind::Rectangle,
         .effect = {.opacity = 0.5},
         .area = {300, 300, 50, 50},
         .rgb = 0x0000FF},
        {.kind = SceneItemKind::Rectangle,
         .effect = {.opacity = 0.0},
         .area = {500, 500, 50, 50},
         .rgb = 0x00FF00},
        {.kind = SceneItemKind::Rectangle,
         .effect = {.hidden = true},
         .area = {500, 600, 50, 50},
         .rgb = 0x00FF00},
        {.kind = SceneItemKind::FocusFrame, .box = {400, 900, 200, 100}},
        {.kind = SceneItemKind::Art, .box = {0, 1200, 100, 80}, .art = "t/red.svg", .widthShare = 0.5},
    };
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto px = [&](double design) { return static_cast<int>(std::lround(design * scale)); };
        const Frame frame = drawAt(screen.renderer, scene, px(designWidth), px(designHeight));
        EXPECT_EQ(frame.at(px(125), px(125)), red);
        // One output pixel left of the red square, not one design unit, so it is the direct
        // neighbour at both scales.
        EXPECT_EQ(frame.at(px(100) - 1, px(125)), white);
        EXPECT_TRUE(near(frame.at(px(325), px(325)), {127, 127, 255}, 2)) << "half faded over white";
        EXPECT_EQ(frame.count(green), 0) << "a rectangle faded away or hidden is not painted";
        EXPECT_EQ(frame.at(px(400), px(950)), (Rgb{0x2B, 0x2D, 0x42})) << "the frame's ink edge";
        EXPECT_EQ(frame.at(px(400) + 5, px(950)), (Rgb{0xFF, 0xD1, 0x66})) << "and its sun ring";
        // The middle of the framed box: the focus frame is a ring and leaves what it surrounds
        // uncovered.
        EXPECT_EQ(frame.at(px(500), px(950)), white) << "round what it frames";
        // The square and half of the 100 x 80 art: 2500 + 4000 at full scale, 625 + 1000 at half.
        // The whole art would give 8000 for the second part.
        EXPECT_EQ(frame.count(red), px(50) * px(50) + px(50) * px(80)) << "the art's left half";
    }
}

// A window of twice the design's size: too large for its first frame after a resize to be drawn sharp.
constexpr int largeWidth = 2 * designWidth, largeHeight = 2 * designHeight;
// 1440 * 2560 is 3686400 pixels. If the renderer's limit were raised to that or beyond, the tests
// below would get a sharp first frame, and the build stops here instead.
static_assert(static_cast<long long>(largeWidth) * largeHeight > Renderer::sharpAtOnceMaxPixels);

// Three frames of one scene: sharp at the design size, stretched from that at twice the size, then
// sharp at the new size. The last is compared with a screen that never had another size, so
// nothing stretched may remain in the caches.
TEST_F(RendererTest, AfterAResizeToALargeWindowTheOldArtAndTextShowStretchedAtOnceAndTheNextFrameIsSharp) {
    TestScreen screen(sdl,
                      "a 100 100 200 100 art=t/red.svg\nlabel 100 600 400 100 size=64 bold colour=#000000\n",
                      {button("a"), {.name = "label", .kind = ControlKind::Text}});
    screen.stage.at("label").setText("H8");
    const Frame small = drawAt(screen.renderer, screen.scene());
    ASSERT_FALSE(screen.renderer.wantsSharperFrame());

    const Frame stretched = drawAt(screen.renderer, screen.scene(), largeWidth, largeHeight);
    EXPECT_TRUE(screen.renderer.wantsSharperFrame()) << "the stretched frame asks for a sharp one";
    // Twice the size: each pixel of the small frame covers two by two, the text's box too (blends may round
    // a step apart).
    const auto differ = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                // Doubling maps pixels 200 and 201 both to 100, hence the division by 2.
                const Rgb a = stretched.at(x, y), b = small.at(x / 2, y / 2);
                n += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
            }
        return n;
    };
    EXPECT_EQ(differ(0, 0, largeWidth, largeHeight), 0) << "the old frame, stretched";
    // This call draws the second frame at the large size, the sharp one. The check after it that
    // no sharper frame is wanted relies on it.
    EXPECT_GT(stretched.changedFrom(drawAt(screen.renderer, screen.scene(), largeWidth, largeHeight)).w, 0)
        << "the text of the old size is blockier than the sharp text";

    EXPECT_FALSE(screen.renderer.wantsSharperFrame());
    TestScreen fresh(sdl,
                     "a 100 100 200 100 art=t/red.svg\nlabel 100 600 400 100 size=64 bold colour=#000000\n",
                     {button("a"), {.name = "label", .kind = ControlKind::Text}});
    fresh.stage.at("label").setText("H8");
    // The fresh renderer has no older art to stretch, so its first frame at this size is already
    // sharp and can serve as the measure.
    EXPECT_EQ(drawAt(screen.renderer, screen.scene(), largeWidth, largeHeight)
                  .changedFrom(drawAt(fresh.renderer, fresh.scene(), largeWidth, largeHeight))
                  .w,
              0)
        << "the sharp frame is what a window opened at that size shows";
}

// A disc, whose soft edge shows the difference between art stretched and art rastered at its size.
const std::string discSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<circle cx=\"5\" cy=\"5\" r=\"4.3\" fill=\"#0000FF\"/></svg>";

TEST_F(RendererTest, AResizeToASmallWindowDrawsSharpArtInItsFirstFrameAndToALargeOneStretchesFirst) {
    // The disc and a line of text, at sizes a player resizes between.
    const auto discScreen = [&] {
        auto screen = std::make_unique<TestScreen>(
            sdl, "disc 100 100 333 333 art=t/disc.svg\nlabel 100 600 400 100 size=64 bold colour=#000000\n",
            std::vector<ControlDesign>{button("disc"), {.name = "label", .kind = ControlKind::Text}});
        screen->assets.keep("t/disc.svg", discSvg);
        screen->stage.at("label").setText("H8");
        return screen;
    };
    struct Resize {
        int fromWidth, fromHeight, toWidth, toHeight;
    };
    // The first two go down and up to sizes of 921600 and 518400 pixels, the third goes up to
    // 3686400. The box of 333 does not scale to whole pixels in several of them, which makes
    // stretched art easier to tell from sharp art.
    for (const Resize r : {Resize{972, 1728, designWidth, designHeight}, Resize{360, 640, 540, 960},
                           Resize{designWidth, designHeight, largeWidth, largeHeight}}) {
        SCOPED_TRACE(std::to_string(r.fromWidth) + " x " + std::to_string(r.fromHeight) + " to " +
                     std::to_string(r.toWidth) + " x " + std::to_string(r.toHeight));
        // Worked out from the renderer's own limit, so a case moves to the other branch by itself
        // if the limit changes.
        const bool small = static_cast<long long>(r.toWidth) * r.toHeight <= Renderer::sharpAtOnceMaxPixels;
        const auto resized = discScreen();
        // Fills the caches with art of the old size; without this frame there would be nothing to
        // stretch.
        drawAt(resized->renderer, resized->scene(), r.fromWidth, r.fromHeight);
        const Frame first = drawAt(resized->renderer, resized->scene(), r.toWidth, r.toHeight);
        const auto fresh = discScreen();
        const Frame opened = drawAt(fresh->renderer, fresh->scene(), r.toWidth, r.toHeight);
        if (small) {
            EXPECT_FALSE(resized->renderer.wantsSharperFrame()) << "no second frame to wait for";
            EXPECT_EQ(first.changedFrom(opened).w, 0) << "sharp at once, as a window opened at that size";
        } else {
            EXPECT_TRUE(resized->renderer.wantsSharperFrame());
            EXPECT_GT(first.changedFrom(opened).w, 0) << "the old art stretched first";
            EXPECT_EQ(
                drawAt(resized->renderer, resized->scene(), r.toWidth, r.toHeight).changedFrom(opened).w, 0)
                << "then sharp";
        }
    }
}

// The scene does not change between the two partial frames, so a comparison of scenes finds
// nothing to draw. The renderer must know by itself which art it showed stretched and draw that
// area again.
TEST_F(RendererTest, APartialFrameAfterAStretchedOneDrawsTheStretchedArtSharp) {
    const auto discScreen = [&] {
        auto screen = std::make_unique<TestScreen>(sdl, "disc 100 100 333 333 art=t/disc.svg\n",
                                                   std::vector<ControlDesign>{button("disc")});
        screen->assets.keep("t/disc.svg", discSvg);
        return screen;
    };
    const auto screen = discScreen();
    // A frame at the design size first, so that the large window begins with art of the wrong size
    // in the cache.
    drawAt(screen->renderer, screen->scene());
    Frame partial;
    {
        KeptPixels window(sdl, screen->renderer, largeWidth, largeHeight);
        window.draw(screen->scene());
        ASSERT_TRUE(screen->renderer.wantsSharperFrame());
        const SDL_Rect sharpened = window.draw(screen->scene());
        EXPECT_GT(sharpened.w * sharpened.h, 0) << "the same scene, drawn sharp where it was stretched";
        partial = window.pixels();
    }
    const auto fresh = discScreen();
    EXPECT_EQ(partial.changedFrom(drawAt(fresh->renderer, fresh->scene(), largeWidth, largeHeight)).w, 0);
}

TEST_F(RendererTest, ArtRasteredAheadOffTheLoopIsWhatTheScreenThenDrawsFromItsCache) {
    TestScreen screen(sdl, "a 100 100 200 100 art=t/red.svg\nb 400 600 100 100 art=t/blue.svg\n",
                      {button("a"), button("b", false)});
    // Gives the renderer its scale without drawing, so nothing is in the cache when the missing
    // art is asked for.
    screen.renderer.setOutputSize(designWidth, designHeight);
    using Need = Renderer::ArtNeed;
    // The background comes at the full 720 x 1280 and the button at its box's 200 x 100. Blue is
    // left out because its button is hidden.
    const std::vector<Need> needs = screen.renderer.missingArt(screen.scene());
    EXPECT_EQ(needs, (std::vector<Need>{{"t/white.svg", 720, 1280}, {"t/red.svg", 200, 100}}))
        << "what the screen shows, once each, at the window's scale";
    for (const Need& need : needs) {
        const auto drawn = drawSvgPixels(screen.svgFonts, *screen.assets.bytes(need.file), need.width,
                                         need.height, screen.renderer.blendsPremultiplied());
        ASSERT_TRUE(drawn) << SDL_GetError();
        screen.renderer.adopt(need, *drawn);
    }
    // Adopted art counts as present only under the same file and size as it was asked for, so the
    // same need must be passed back.
    EXPECT_TRUE(screen.renderer.missingArt(screen.scene()).empty());

    const Frame ahead = drawAt(screen.renderer, screen.scene());
    EXPECT_EQ(ahead.at(150, 150), red);
    EXPECT_EQ(ahead.at(450, 650), white);
    // Forces the renderer to raster the art itself for the comparison; otherwise both frames would
    // come from the adopted pixels.
    screen.renderer.dropCaches();
    EXPECT_EQ(ahead.changedFrom(drawAt(screen.renderer, screen.scene())).w, 0)
        << "as if rastered on the loop";
}

// The picture is twice as wide as high and is asked for at 30 x 40, so it cannot keep its
// proportions. Its colour border at 10 of 20 lands at 15 of 30: column 14 is the last red one and
// column 15 the first blue one, with no mixed column between.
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

// Empty bytes, plain text and a tag cut short fail by their content; the last two cases are a
// proper picture asked for at a width of 0 and a height of -1, so only the size is at fault.
TEST_F(RendererTest, WhatIsNoDrawableSvgGivesNoRaster) {
    struct Case {
        std::string bytes;
        int width, height;
    };
    const SvgFonts fonts(dejaVu().regular, dejaVu().bold);
    for (const Case& c : {Case{"", 10, 10}, Case{"not a picture", 10, 10}, Case{"<svg", 10, 10},
                          Case{solid("red"), 0, 10}, Case{solid("red"), 10, -1}}) {
        SCOPED_TRACE("\"" + c.bytes + "\" at " + std::to_string(c.width) + " x " + std::to_string(c.height));
        // SDL keeps its last error until it is replaced or cleared, so without this a message from
        // an earlier case would satisfy the check below.
        SDL_ClearError();
        EXPECT_FALSE(rasterizeSvg(sdl, fonts, c.bytes, c.width, c.height));
        EXPECT_STRNE(SDL_GetError(), "") << "the fault is told";
    }
}

}  // namespace
}  // namespace pictolock::desktop
