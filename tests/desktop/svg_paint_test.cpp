// The game's SVG painter against rsvg-convert over every shipped picture, and on small pictures of its own.
#include "desktop/svg_paint.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/svg_document.h"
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
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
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
        const int height = static_cast<int>(std::lround(720 * reading.document->height / reading.document->width));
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
        {"a rotation turned the wrong way", "levels/level10.svg", "rotate(-5 260 300)", "rotate(5 260 300)"},
        {"a circle left out", "levels/level10.svg", "<circle", "<!-- <circle"},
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
        const int height = static_cast<int>(std::lround(720 * reading.document->height / reading.document->width));
        const Surface broken = ours(fonts, svg, 720, height);
        const Surface reference = theirs(file, 720, height, folder);
        ASSERT_TRUE(broken && reference);
        EXPECT_GT(compare(broken.get(), reference.get()).worst, tolerance);
    }
}

}  // namespace
}  // namespace pictolock::desktop

