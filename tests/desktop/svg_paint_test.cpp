// The game's SVG painter against rsvg-convert over every shipped picture, and on small pictures of its own.
#include "desktop/svg_paint.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/svg/svg_document.h"
#include "temp_folder.h"

namespace pictolock::desktop {
namespace {

const std::string fontDir = "/usr/share/fonts/truetype/dejavu/";

struct FreeSurface {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, FreeSurface>;

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> shippedSvgs() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PICTOLOCK_SOURCE_ASSET_DIR))
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Our painting of `svg` at `width` x `height`, or null with a failure recorded.
Surface ours(const SvgFonts& fonts, const std::string& svg, int width, int height) {
    const SvgReading reading = readSvgDocument(svg);
    if (!reading.document) {
        ADD_FAILURE() << reading.error;
        return nullptr;
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(surface.get());
    std::string error;
    EXPECT_TRUE(paintSvg(cr, *reading.document, fonts, width, height, error)) << error;
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

// The pixel's four premultiplied channels, 0 to 255.
std::array<int, 4> channels(cairo_surface_t* surface, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::uint32_t p = 0;
    std::memcpy(&p, row + 4 * x, 4);
    return {static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// Two paintings are compared through cells of `cell` x `cell` pixels: the worst cell's mean difference in
// any channel, 0 to 255. Averaging over a cell forgives the half-pixel shifts of anti-aliased edges and
// glyphs placed a fraction apart, and still sees anything the size of a small shape go missing or change
// colour.
constexpr int cell = 8;

struct Difference {
    double worst = 0;
    int x = 0, y = 0;  // the worst cell's corner
};

Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
    Difference out;
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    for (int cy = 0; cy < height; cy += cell)
        for (int cx = 0; cx < width; cx += cell) {
            std::array<double, 4> sum{};
            int count = 0;
            for (int y = cy; y < std::min(height, cy + cell); ++y)
                for (int x = cx; x < std::min(width, cx + cell); ++x) {
                    const auto pa = channels(a, x, y), pb = channels(b, x, y);
                    for (int i = 0; i < 4; ++i) sum[i] += pa[i] - pb[i];
                    ++count;
                }
            for (const double s : sum)
                if (std::abs(s) / count > out.worst) out = {std::abs(s) / count, cx, cy};
        }
    return out;
}

// rsvg-convert's painting at the same size, read back from its PNG.
Surface theirs(const std::filesystem::path& svg, int width, int height, const std::filesystem::path& folder) {
    const std::filesystem::path png = folder / (svg.stem().string() + ".png");
    const std::string command = "rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) +
                                " -o '" + png.string() + "' '" + svg.string() + "'";
    const int status = std::system(command.c_str());
    if (status != 0) {
        ADD_FAILURE() << command << " failed (rsvg-convert comes with librsvg2-bin)";
        return nullptr;
    }
    return Surface(cairo_image_surface_create_from_png(png.c_str()));
}

// The largest cell difference a shipped picture may show. The worst cell of all the art differs by 5 (glyph
// edges placed a fraction of a pixel apart); a dropped shape, a lost clip, a wrong transform, gradient or
// tspan colour moves whole cells by far more (see the test of the comparison below).
constexpr double tolerance = 16;

class SvgPaintTest : public TempFolderTest {
protected:
    SvgFonts fonts{fontDir + "DejaVuSans.ttf", fontDir + "DejaVuSans-Bold.ttf"};
};

TEST_F(SvgPaintTest, EveryShippedPictureLooksAsRsvgConvertDrawsIt) {
    const auto files = shippedSvgs();
    ASSERT_GT(files.size(), 50u);
    double worstOfAll = 0;
    std::string worstFile;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string svg = readFile(file);
        const SvgReading reading = readSvgDocument(svg);
        ASSERT_TRUE(reading.document) << reading.error;
        // At the game's design width, 720 pixels, whatever the picture's own size.
        const int width = 720;
        const int height =
            static_cast<int>(std::lround(720 * reading.document->height / reading.document->width));
        const Surface mine = ours(fonts, svg, width, height);
        const Surface reference = theirs(file, width, height, folder);
        ASSERT_TRUE(mine && reference);
        ASSERT_EQ(cairo_surface_status(reference.get()), CAIRO_STATUS_SUCCESS);
        const Difference d = compare(mine.get(), reference.get());
        EXPECT_LE(d.worst, tolerance) << "the cell at " << d.x << ", " << d.y << " differs";
        if (d.worst > worstOfAll) {
            worstOfAll = d.worst;
            worstFile = file.filename().string();
        }
    }
    std::cout << "worst cell difference " << worstOfAll << " of 255, in " << worstFile << '\n';
}

TEST_F(SvgPaintTest, TheComparisonSeesEveryKindOfFaultThePainterCouldMake) {
    struct Case {
        const char* fault;
        const char* file;
        std::string from, to;
    };
    const Case cases[] = {
        {"a tspan's own colour dropped", "ui/menu-background.svg", "<tspan fill=\"#4A90C2\">", "<tspan>"},
        {"a clip lost", "levels/level68.svg", " clip-path=\"url(#card)\"", ""},
        {"a gradient painted in one colour", "levels/level68.svg", "stop-color=\"#FFF8EC\"",
         "stop-color=\"#BFE3F2\""},
        {"a rotation turned the wrong way", "levels/level66.svg", "rotate(-2 94 136)", "rotate(2 94 136)"},
        {"a circle left out", "levels/level113.svg", "<circle", "<!-- <circle"},
        {"a translation lost", "ui/menu-background.svg", "transform=\"translate(", "data-lost=\"("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::filesystem::path file = std::filesystem::path(PICTOLOCK_SOURCE_ASSET_DIR) / c.file;
        std::string svg = readFile(file);
        const auto at = svg.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from << " is no longer in " << c.file;
        svg.replace(at, c.from.size(), c.to);
        if (c.to.starts_with("<!--")) svg.insert(svg.find("/>", at) + 2, " -->");
        const SvgReading reading = readSvgDocument(svg);
        ASSERT_TRUE(reading.document) << reading.error;
        const int height =
            static_cast<int>(std::lround(720 * reading.document->height / reading.document->width));
        const Surface broken = ours(fonts, svg, 720, height);
        const Surface reference = theirs(file, 720, height, folder);
        ASSERT_TRUE(broken && reference);
        EXPECT_GT(compare(broken.get(), reference.get()).worst, tolerance);
    }
}

// A 4 x 4 picture around `inside`, painted at its own size.
std::string small(const std::string& inside) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">" + inside + "</svg>";
}

TEST_F(SvgPaintTest, SmallPicturesPaintTheirPixelsAsSvgSays) {
    using Argb = std::array<int, 4>;
    struct Pixel {
        int x, y;
        Argb argb;  // premultiplied alpha, red, green, blue
    };
    struct Case {
        const char* what;
        std::string svg;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"a fill inherited from the group",
         small("<g fill=\"#0000FF\"><rect width=\"4\" height=\"4\"/></g>"),
         {{1, 1, {255, 0, 0, 255}}}},
        {"black when nothing says", small("<rect width=\"4\" height=\"4\"/>"), {{1, 1, {255, 0, 0, 0}}}},
        {"a group faded as one, the top shape hiding the one below",
         small("<g opacity=\"0.5\"><rect width=\"4\" height=\"4\" fill=\"#F00\"/><rect width=\"4\" "
               "height=\"4\" fill=\"#00F\"/></g>"),
         {{1, 1, {128, 0, 0, 128}}}},
        {"a shape faded by its own opacity",
         small("<rect width=\"4\" height=\"4\" fill=\"#F00\" opacity=\"0.5\"/>"),
         {{1, 1, {128, 128, 0, 0}}}},
        {"fill opacity times group opacity",
         small("<g opacity=\"0.5\"><rect width=\"4\" height=\"4\" fill=\"#FFF\" fill-opacity=\"0.5\"/></g>"),
         {{2, 2, {64, 64, 64, 64}}}},
        {"a clip: painted inside it, nothing outside it",
         small("<clipPath id=\"c\"><rect width=\"2\" height=\"4\"/></clipPath><g "
               "clip-path=\"url(#c)\"><rect width=\"4\" height=\"4\"/></g>"),
         {{0, 1, {255, 0, 0, 0}}, {3, 1, {0, 0, 0, 0}}}},
        {"a gradient over the shape's own box, at its top and at its bottom",
         small("<linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
               "stop-color=\"#000\"/><stop offset=\"1\" stop-color=\"#FFF\"/></linearGradient><rect y=\"2\" "
               "width=\"4\" height=\"2\" fill=\"url(#g)\"/>"),
         {{1, 2, {255, 64, 64, 64}}, {1, 3, {255, 191, 191, 191}}}},
        {"a translated and scaled shape, and nothing where it was",
         small("<rect width=\"1\" height=\"1\" fill=\"#0F0\" transform=\"translate(2 2) scale(2)\"/>"),
         {{3, 3, {255, 0, 255, 0}}, {0, 0, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Surface surface = ours(fonts, c.svg, 4, 4);
        ASSERT_TRUE(surface);
        for (const Pixel& p : c.pixels) {
            const Argb got = channels(surface.get(), p.x, p.y);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], p.argb[i], 2) << "pixel " << p.x << "," << p.y << " channel " << i;
        }
    }
}

TEST_F(SvgPaintTest, ThreadsPaintingTextWithTheSameFontsAllGetTheSamePicture) {
    const std::string title =
        readFile(std::filesystem::path(PICTOLOCK_SOURCE_ASSET_DIR) / "ui/menu-background.svg");
    const Surface alone = ours(fonts, title, 180, 320);
    ASSERT_TRUE(alone);
    std::vector<double> worst(4, 0);
    std::vector<std::thread> painters;
    for (std::size_t t = 0; t < worst.size(); ++t)
        painters.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const Surface again = ours(fonts, title, 180, 320);
                worst[t] = std::max(worst[t], compare(again.get(), alone.get()).worst);
            }
        });
    for (std::thread& painter : painters) painter.join();
    EXPECT_EQ(worst, std::vector<double>(4, 0));
}

TEST_F(SvgPaintTest, AMissingFontFileLeavesTheTextOutAndSaysWhy) {
    const SvgFonts missing("/nonexistent/DejaVuSans.ttf", "/nonexistent/DejaVuSans-Bold.ttf");
    EXPECT_NE(missing.problem().find("/nonexistent/"), std::string::npos) << missing.problem();
    const Surface surface = ours(
        missing,
        small("<rect width=\"4\" height=\"2\" fill=\"#F00\"/><text y=\"4\" font-size=\"8\">W</text>"), 4, 4);
    ASSERT_TRUE(surface);
    EXPECT_EQ(channels(surface.get(), 1, 1), (std::array<int, 4>{255, 255, 0, 0}));
    EXPECT_EQ(channels(surface.get(), 1, 3), (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace pictolock::desktop
