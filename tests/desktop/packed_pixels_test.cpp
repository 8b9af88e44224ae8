// Packed art gives back exactly the pixels it was made of, for any rectangle, in less memory.
#include "desktop/packed_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pictolock::desktop {
namespace {

// A picture from rows of letters, one colour per letter, e.g. "aaab" is three pixels of one colour, then one
// of another.
std::vector<std::uint32_t> picture(const std::vector<std::string>& rows) {
    std::vector<std::uint32_t> pixels;
    for (const std::string& row : rows)
        for (char c : row) pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(c) * 0x010203u);
    return pixels;
}

std::vector<std::uint32_t> unpacked(const PackedPixels& packed, int x, int y, int w, int h) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0xDEADBEEFu);
    packed.unpack(x, y, w, h, out.data(), w);
    return out;
}

std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& pixels, int width, int x, int y, int w,
                               int h) {
    std::vector<std::uint32_t> out;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            out.push_back(pixels[static_cast<std::size_t>(row) * width + col]);
    return out;
}

TEST(PackedPixels, EveryRectangleComesBackAsItWasWhateverTheRunsLookLike) {
    // Runs at the edges, runs of exactly the shortest length, lone pixels between them, a row all one colour.
    const std::vector<std::string> rows = {
        "aaaaaaaaaaaa", "abcabcabcabc", "aaabbbcccddd", "abbbbbbbbbbc", "aabaabaabaab", "abcddddefghh",
    };
    const std::vector<std::uint32_t> pixels = picture(rows);
    const int width = 12, height = 6;
    const PackedPixels packed(pixels.data(), width, height, width);
    ASSERT_EQ(packed.width(), width);
    ASSERT_EQ(packed.height(), height);
    for (int y = 0; y < height; ++y)
        for (int h = 1; y + h <= height; ++h)
            for (int x = 0; x < width; ++x)
                for (int w = 1; x + w <= width; ++w)
                    ASSERT_EQ(unpacked(packed, x, y, w, h), cut(pixels, width, x, y, w, h))
                        << "x " << x << " y " << y << " w " << w << " h " << h;
}

TEST(PackedPixels, ReadsRowsThatLieApartInMemoryAndWritesIntoAWiderTarget) {
    // The source rows are 5 pixels apart with 3 used; the target keeps its own pixels beyond the area.
    const std::vector<std::uint32_t> source = {1, 1, 1, 9, 9, 2, 3, 2, 9, 9};
    const PackedPixels packed(source.data(), 3, 2, 5);
    std::vector<std::uint32_t> target(8, 7);
    packed.unpack(0, 0, 3, 2, target.data(), 4);
    EXPECT_EQ(target, (std::vector<std::uint32_t>{1, 1, 1, 7, 2, 3, 2, 7}));
}

TEST(PackedPixels, FlatArtTakesAFractionOfItsPixelsAndNoiseNoMoreThanAWordARowExtra) {
    const int width = 720, height = 200;
    // A sky, a sun's edge of soft pixels and a ground: what most rows of a level look like.
    std::vector<std::uint32_t> flat(static_cast<std::size_t>(width) * height, 0xFF88CCFFu);
    for (int y = 0; y < height; ++y)
        for (int x = 300; x < 420; ++x)
            flat[static_cast<std::size_t>(y) * width + x] =
                x < 303 || x > 416 ? 0xFFAABB00u + x : 0xFFFFD166u;
    const PackedPixels packedFlat(flat.data(), width, height, width);
    EXPECT_LT(packedFlat.bytes() * 20, flat.size() * 4);
    EXPECT_EQ(unpacked(packedFlat, 0, 0, width, height), flat);

    std::mt19937 random(7);
    std::vector<std::uint32_t> noise(flat.size());
    for (std::uint32_t& pixel : noise) pixel = random();
    const PackedPixels packedNoise(noise.data(), width, height, width);
    EXPECT_LE(packedNoise.bytes(), noise.size() * 4 + static_cast<std::size_t>(height) * 8 + 8);
    EXPECT_EQ(unpacked(packedNoise, 0, 0, width, height), noise);
}

// A straightforward blend of a straight-alpha pixel, to check the packed one against.
std::uint32_t overByHand(std::uint32_t source, std::uint32_t target, unsigned opacity) {
    const double a = (source >> 24) / 255.0 * opacity / 255.0;
    std::uint32_t out = static_cast<std::uint32_t>(std::lround((a + (target >> 24) / 255.0 * (1 - a)) * 255))
                        << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = (source >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(s * a + t * (1 - a))) << shift;
    }
    return out;
}

// The same pixels with their colours multiplied by their alpha, as packed art holds them.
std::vector<std::uint32_t> premultiplied(std::vector<std::uint32_t> pixels) {
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t a = pixel >> 24;
        std::uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= static_cast<std::uint32_t>(std::lround(((pixel >> shift) & 0xFF) * a / 255.0)) << shift;
        pixel = out;
    }
    return pixels;
}

TEST(PackedPixels, LaidOverAPictureItBlendsByAlphaAndOpacityAndLeavesTheRestAlone) {
    // Clear, half-clear and solid pixels, in runs and alone; laid over a grey with a clip in the middle.
    const std::vector<std::uint32_t> source = {
        0x00FF0000, 0x00FF0000, 0x00FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000, 0xFF00FF00, 0x40102030,
        0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x01FFFFFF, 0xFE000000, 0x00000000, 0xC0808080,
    };
    const std::vector<std::uint32_t> stored = premultiplied(source);
    const PackedPixels packed(stored.data(), 8, 2, 8);
    EXPECT_FALSE(packed.opaque());
    for (unsigned opacity : {255u, 128u, 1u, 0u}) {
        for (const auto& [x, w] : std::vector<std::pair<int, int>>{{0, 8}, {2, 4}, {7, 1}}) {
            std::vector<std::uint32_t> target(16, 0xFF404040u), expected = target;
            packed.drawOver(x, 0, w, 2, target.data() + x, 8, opacity);
            for (int row = 0; row < 2; ++row)
                for (int col = x; col < x + w; ++col) {
                    const std::size_t i = static_cast<std::size_t>(row) * 8 + col;
                    expected[i] = overByHand(source[i], expected[i], opacity);
                }
            for (std::size_t i = 0; i < target.size(); ++i) {
                // Rounding (of the stored colours, then of the blend) may differ from the exact blend of the
                // straight colours by one step in a channel, never more.
                for (int shift = 0; shift < 32; shift += 8)
                    EXPECT_LE(std::abs(static_cast<int>((target[i] >> shift) & 0xFF) -
                                       static_cast<int>((expected[i] >> shift) & 0xFF)),
                              1)
                        << "pixel " << i << " opacity " << opacity << " from " << x;
            }
        }
    }
}

TEST(PackedPixels, KnowsWhetherEveryPixelItPackedIsOpaque) {
    // One see-through pixel anywhere, in a run, alone, or in a band packed later, makes the picture soft.
    const std::uint32_t solid = 0xFF102030u, soft = 0xFE102030u;
    const struct {
        std::vector<std::uint32_t> pixels;
        bool opaque;
    } cases[] = {
        {{solid, solid, solid, solid, 0xFF000000u, 0xFFFFFFFFu, solid, solid}, true},
        {{solid, solid, solid, solid, solid, solid, solid, soft}, false},
        {{soft, soft, soft, soft, solid, solid, solid, solid}, false},
        {{solid, 0xFF000001u, solid, 0x00000000u, solid, solid, solid, solid}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackedPixels(c.pixels.data(), 4, 2, 4).opaque(), c.opaque);
        PackedPixels banded(4);
        banded.appendRows(c.pixels.data(), 1, 4);
        PackedPixels below(4);
        below.appendRows(c.pixels.data() + 4, 1, 4);
        banded.appendPacked(below);
        EXPECT_EQ(banded.opaque(), c.opaque);
    }
}

// The picture stretched by hand: each pixel takes the colour of the source pixel under its centre.
std::vector<std::uint32_t> stretchedByHand(const std::vector<std::uint32_t>& pixels, int width, int height,
                                           int toWidth, int toHeight) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < toHeight; ++y)
        for (int x = 0; x < toWidth; ++x) {
            const int sx = static_cast<int>(std::floor((x + 0.5) * width / toWidth));
            const int sy = static_cast<int>(std::floor((y + 0.5) * height / toHeight));
            out.push_back(pixels[static_cast<std::size_t>(sy) * width + sx]);
        }
    return out;
}

TEST(PackedPixels, StretchedItShowsTheNearestPixelEverywhereAtAnySizeAndClip) {
    const std::vector<std::string> rows = {"aaabbbcccddd", "abcabcabcabc", "abbbbbbbbbbc", "aabaabaabaab"};
    const std::vector<std::uint32_t> pixels = picture(rows);
    const PackedPixels packed(pixels.data(), 12, 4, 12);
    // Grown four times and by odd ratios, shrunk, one pixel, and wider than tall.
    for (const auto& [toWidth, toHeight] :
         std::vector<std::pair<int, int>>{{48, 16}, {12, 4}, {17, 7}, {5, 3}, {1, 1}, {30, 2}, {7, 11}}) {
        const std::vector<std::uint32_t> whole = stretchedByHand(pixels, 12, 4, toWidth, toHeight);
        const std::vector<std::pair<int, int>> spans = {
            {0, toWidth}, {toWidth / 3, toWidth - toWidth / 3}, {toWidth - 1, toWidth}};
        for (const auto& [left, right] : spans)
            for (const auto& [top, bottom] :
                 std::vector<std::pair<int, int>>{{0, toHeight}, {toHeight / 2, toHeight}}) {
                const int w = right - left, h = bottom - top;
                if (w <= 0 || h <= 0) continue;
                // Written into a wider target whose pixels beyond the area stay as they were.
                std::vector<std::uint32_t> target(static_cast<std::size_t>(w + 2) * h, 0x12345678u);
                packed.drawStretched(toWidth, toHeight, left, top, w, h, target.data() + 1, w + 2, true, 255);
                for (int y = 0; y < h; ++y) {
                    ASSERT_EQ(target[static_cast<std::size_t>(y) * (w + 2)], 0x12345678u);
                    ASSERT_EQ(target[static_cast<std::size_t>(y) * (w + 2) + w + 1], 0x12345678u);
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(target[static_cast<std::size_t>(y) * (w + 2) + 1 + x],
                                  whole[static_cast<std::size_t>(top + y) * toWidth + left + x])
                            << toWidth << "x" << toHeight << " at " << left + x << ", " << top + y;
                }
            }
    }
}

TEST(PackedPixels, StretchedOverAPictureItBlendsAsTheStretchedPictureWould) {
    // Soft pixels in runs and alone: laid over a grey stretched, they blend exactly as the same picture
    // stretched first and then laid over.
    const std::vector<std::uint32_t> source = {
        0x00FF0000, 0x00FF0000, 0x00FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000, 0xFF00FF00, 0x40102030,
        0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x01FFFFFF, 0xFE000000, 0x00000000, 0xC0808080,
    };
    const std::vector<std::uint32_t> stored = premultiplied(source);
    const PackedPixels packed(stored.data(), 8, 2, 8);
    for (unsigned opacity : {255u, 100u}) {
        const std::vector<std::uint32_t> grown = stretchedByHand(stored, 8, 2, 21, 5);
        const PackedPixels packedGrown(grown.data(), 21, 5, 21);
        std::vector<std::uint32_t> target(21 * 5, 0xFF404040u), expected = target;
        packed.drawStretched(21, 5, 0, 0, 21, 5, target.data(), 21, false, opacity);
        packedGrown.drawOver(0, 0, 21, 5, expected.data(), 21, opacity);
        EXPECT_EQ(target, expected) << "opacity " << opacity;
    }
}

TEST(PackedPixels, PackedABandAtATimeItIsThePictureItWouldBeWhole) {
    const std::vector<std::string> rows = {"aaaabbbb", "abababab", "ccccccca", "abcdefgh", "hhhhhhhh"};
    const std::vector<std::uint32_t> pixels = picture(rows);
    PackedPixels banded(8);
    banded.appendRows(pixels.data(), 2, 8);
    banded.appendRows(pixels.data() + 16, 0, 8);
    banded.appendRows(pixels.data() + 16, 3, 8);
    banded.shrinkToFit();
    ASSERT_EQ(banded.height(), 5);
    EXPECT_EQ(unpacked(banded, 0, 0, 8, 5), pixels);
    EXPECT_EQ(unpacked(banded, 3, 1, 4, 3), cut(pixels, 8, 3, 1, 4, 3));
}

TEST(PackedPixels, AnEmptyPictureHasNothingToGiveBack) {
    const PackedPixels packed(nullptr, 0, 0, 0);
    EXPECT_EQ(packed.width(), 0);
    EXPECT_EQ(packed.height(), 0);
}

}  // namespace
}  // namespace pictolock::desktop
