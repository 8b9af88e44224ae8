// Art drawn a band at a time and packed is, pixel for pixel, the art drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/svg_paint.h"
#include "desktop/svg_raster.h"

namespace pictolock::desktop {
namespace {

const std::string fontDir = "/usr/share/fonts/truetype/dejavu/";

std::string asset(const std::string& relative) {
    std::ifstream in(std::string(PICTOLOCK_SOURCE_ASSET_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(PackedDrawing, BandsAndStripsDrawnOnThreadsMeetWithoutASeamInGradientsTextClipsAndSoftEdges) {
    const SvgFonts fonts{fontDir + "DejaVuSans.ttf", fontDir + "DejaVuSans-Bold.ttf"};
    // A sky gradient, a page of text, a clipped picture with strokes across band edges, the intro; at window
    // sizes whose bands end at odd rows, and a picture shorter than one band; drawn on one thread and cut
    // into strips drawn on three.
    const struct {
        const char* file;
        int width, height;
    } cases[] = {{"levels/level5.svg", 972, 1728},
                 {"ui/info-page.svg", 700, 1245},
                 {"levels/level13.svg", 811, 811},
                 {"intro/frame-12.svg", 972, 1728},
                 {"ui/button-start.svg", 405, 162}};
    for (const auto& c : cases) {
        const std::string svg = asset(c.file);
        ASSERT_FALSE(svg.empty()) << c.file;
        for (const int threads : {1, 3}) {
            const auto whole = drawSvgPixels(fonts, svg, c.width, c.height, true);
            const auto banded = drawSvgPacked(fonts, svg, c.width, c.height, threads);
            ASSERT_TRUE(whole && banded && banded->packed) << c.file;
            EXPECT_TRUE(banded->premultiplied);
            EXPECT_TRUE(banded->pixels.empty()) << "no picture-sized memory is kept";
            EXPECT_EQ(banded->opaque, whole->opaque) << c.file;
            EXPECT_EQ(banded->packed->opaque(), whole->opaque) << c.file;
            ASSERT_EQ(banded->packed->height(), c.height);
            std::vector<std::uint32_t> unpacked(whole->pixels.size());
            banded->packed->unpack(0, 0, c.width, c.height, unpacked.data(), c.width);
            // Pixman works gradients out per pixel in floating point from where the pixel lies on the
            // surface, so a gradient may round one step apart in a channel; anything else must be exact.
            int furthest = 0;
            for (std::size_t i = 0; i < unpacked.size(); ++i)
                for (int shift = 0; shift < 32; shift += 8)
                    furthest =
                        std::max(furthest, std::abs(static_cast<int>((unpacked[i] >> shift) & 0xFF) -
                                                    static_cast<int>((whole->pixels[i] >> shift) & 0xFF)));
            EXPECT_LE(furthest, 1) << c.file << " at " << c.width << " x " << c.height << " on " << threads;
        }
    }
}

TEST(PackedDrawing, WhatCannotBeDrawnWholeCannotBeDrawnInBandsEither) {
    const SvgFonts fonts{fontDir + "DejaVuSans.ttf", fontDir + "DejaVuSans-Bold.ttf"};
    EXPECT_FALSE(drawSvgPacked(fonts, "", 10, 10));
    EXPECT_FALSE(drawSvgPacked(fonts, "<svg", 10, 10));
    EXPECT_FALSE(drawSvgPacked(fonts, asset("ui/button-start.svg"), 0, 10));
}

}  // namespace
}  // namespace pictolock::desktop
