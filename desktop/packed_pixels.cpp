// Packing rastered art into runs and reading any rectangle of it back.
#include "desktop/packed_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictolock::desktop {

namespace {

constexpr std::uint32_t runBit = 0x80000000u;
// A run shorter than this stays among the pixels kept as they are: a run's two words would save nothing.
constexpr int shortestRun = 3;

// `source` (premultiplied, already faded) over `target`: each channel is the source's plus what its alpha
// leaves of the target's.
std::uint32_t over(std::uint32_t source, std::uint32_t target) {
    const std::uint32_t a = source >> 24;
    if (a == 255) return source;
    if (a == 0) return target;
    const std::uint32_t left = 255 - a;
    // Two channels at a time, each in its own 16 bits of a word.
    const std::uint32_t redBlue = target & 0x00FF00FFu, alphaGreen = (target >> 8) & 0x00FF00FFu;
    std::uint32_t rb = redBlue * left + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = alphaGreen * left + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return source + (rb | (ag << 8));
}

// A premultiplied pixel faded by `opacity`: every channel, its alpha too, scaled alike.
std::uint32_t faded(std::uint32_t pixel, unsigned opacity) {
    if (opacity >= 255) return pixel;
    std::uint32_t rb = (pixel & 0x00FF00FFu) * opacity + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((pixel >> 8) & 0x00FF00FFu) * opacity + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// The first column after `x` whose pixel is not row[x]'s: four pixels compared at a time where the
// processor can, since most of a picture lies in long runs.
int runEnd(const std::uint32_t* row, int x, int width) {
    const std::uint32_t colour = row[x];
    int i = x + 1;
#if defined(__SSE2__)
    const __m128i same = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= width; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, same)));
        if (equal != 0xF) return i + __builtin_ctz(~static_cast<unsigned>(equal));
    }
#endif
    while (i < width && row[i] == colour) ++i;
    return i;
}

// Of `length` pixels stretched to `toLength`, the first whose centre falls on pixel `at` or beyond.
int firstCoveringPixel(long long at, long long length, long long toLength) {
    // Pixel i of the stretched row shows pixel floor((2i + 1) * length / (2 * toLength)).
    const long long numerator = 2 * at * toLength - length, denominator = 2 * length;
    if (numerator <= 0) return 0;
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

}  // namespace

PackedPixels::PackedPixels(const std::uint32_t* pixels, int width, int height, int pitch)
    : PackedPixels(width) {
    rows_.reserve(static_cast<std::size_t>(std::max(0, height)) + 1);
    appendRows(pixels, height, pitch);
    shrinkToFit();
}

PackedPixels::PackedPixels(int width) : width_(std::max(0, width)) {
    rows_.push_back(0);
}

void PackedPixels::appendRows(const std::uint32_t* pixels, int rows, int pitch) {
    rows_.pop_back();  // the end of the last row, which the new rows' stretches follow
    std::uint32_t all = 0xFF000000u;  // the alpha of every pixel packed, ANDed
    for (int y = 0; y < rows; ++y) {
        rows_.push_back(static_cast<std::uint32_t>(words_.size()));
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        int x = 0;
        int literalStart = 0;  // the pixels since the last run, not yet written
        const auto flushLiteral = [&](int end) {
            if (end <= literalStart) return;
            words_.push_back(static_cast<std::uint32_t>(end - literalStart));
            words_.insert(words_.end(), row + literalStart, row + end);
            for (int i = literalStart; i < end; ++i) all &= row[i];
        };
        while (x < width_) {
            const int end = runEnd(row, x, width_);
            if (end - x >= shortestRun) {
                flushLiteral(x);
                words_.push_back(runBit | static_cast<std::uint32_t>(end - x));
                words_.push_back(row[x]);
                all &= row[x];
                literalStart = end;
            }
            x = end;
        }
        flushLiteral(width_);
    }
    rows_.push_back(static_cast<std::uint32_t>(words_.size()));
    height_ += std::max(0, rows);
    opaque_ = opaque_ && (all >> 24) == 0xFF;
}

void PackedPixels::appendPacked(const PackedPixels& below) {
    if (below.width_ != width_) return;
    const auto offset = static_cast<std::uint32_t>(words_.size());
    rows_.pop_back();
    for (const std::uint32_t start : below.rows_) rows_.push_back(offset + start);
    words_.insert(words_.end(), below.words_.begin(), below.words_.end());
    height_ += below.height_;
    opaque_ = opaque_ && below.opaque_;
}

void PackedPixels::shrinkToFit() {
    words_.shrink_to_fit();
    rows_.shrink_to_fit();
}

void PackedPixels::unpack(int x, int y, int w, int h, std::uint32_t* out, int pitch) const {
    const int right = x + w;
    for (int row = y; row < y + h; ++row, out += pitch) {
        const std::uint32_t* word = words_.data() + rows_[row];
        const std::uint32_t* const end = words_.data() + rows_[row + 1];
        int at = 0;  // the column where the stretch at `word` starts
        while (word < end && at < right) {
            const bool run = (*word & runBit) != 0;
            const int length = static_cast<int>(*word & ~runBit);
            const int from = std::max(at, x), to = std::min(at + length, right);
            if (from < to) {
                if (run)
                    std::fill_n(out + (from - x), to - from, word[1]);
                else
                    std::memcpy(out + (from - x), word + 1 + (from - at),
                                static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
            }
            word += run ? 2 : 1 + length;
            at += length;
        }
    }
}

void PackedPixels::drawOver(int x, int y, int w, int h, std::uint32_t* out, int pitch,
                            unsigned opacity) const {
    if (opacity == 0) return;
    const int right = x + w;
    for (int row = y; row < y + h; ++row, out += pitch) {
        const std::uint32_t* word = words_.data() + rows_[row];
        const std::uint32_t* const end = words_.data() + rows_[row + 1];
        int at = 0;
        while (word < end && at < right) {
            const bool run = (*word & runBit) != 0;
            const int length = static_cast<int>(*word & ~runBit);
            const int from = std::max(at, x), to = std::min(at + length, right);
            if (from < to) {
                std::uint32_t* target = out + (from - x);
                if (run) {
                    const std::uint32_t pixel = faded(word[1], opacity);
                    if (pixel >> 24 == 255)
                        std::fill_n(target, to - from, pixel);
                    else if (pixel >> 24 != 0)
                        for (int i = 0; i < to - from; ++i) target[i] = over(pixel, target[i]);
                } else {
                    const std::uint32_t* source = word + 1 + (from - at);
                    for (int i = 0; i < to - from; ++i)
                        target[i] = over(faded(source[i], opacity), target[i]);
                }
            }
            word += run ? 2 : 1 + length;
            at += length;
        }
    }
}

template <typename Fill, typename Put>
void PackedPixels::stretchRow(int row, int toWidth, int x, int w, std::uint32_t* out, Fill fill,
                              Put put) const {
    const std::uint32_t* word = words_.data() + rows_[row];
    const std::uint32_t* const end = words_.data() + rows_[row + 1];
    int at = 0;  // the source column where the stretch at `word` starts
    int column = x;
    const int right = x + w;
    while (word < end && column < right) {
        const bool run = (*word & runBit) != 0;
        const int length = static_cast<int>(*word & ~runBit);
        // The stretched columns showing this stretch: up to where the next one starts.
        const int until = std::min(right, firstCoveringPixel(at + length, width_, toWidth));
        if (run) {
            if (until > column) fill(out + (column - x), until - column, word[1]);
            column = std::max(column, until);
        } else if (column < until) {
            // Stepped along without a division a pixel: the source column and how far past its start the
            // centre of stretched pixel `column` lies, in units of 1 / (2 * toWidth) of a source pixel.
            const long long step = 2LL * width_, unit = 2LL * toWidth;
            const long long centre = (2LL * column + 1) * width_;
            auto source = static_cast<int>(centre / unit);
            long long past = centre % unit;
            for (; column < until; ++column) {
                put(out[column - x], word[1 + (source - at)]);
                for (past += step; past >= unit; past -= unit) ++source;
            }
        }
        word += run ? 2 : 1 + length;
        at += length;
    }
}

void PackedPixels::drawStretched(int toWidth, int toHeight, int x, int y, int w, int h, std::uint32_t* out,
                                 int pitch, bool copy, unsigned opacity) const {
    if (w <= 0 || h <= 0 || width_ <= 0 || height_ <= 0 || (!copy && opacity == 0)) return;
    const auto copyRun = [](std::uint32_t* to, int count, std::uint32_t pixel) {
        std::fill_n(to, count, pixel);
    };
    const auto copyPixel = [](std::uint32_t& to, std::uint32_t pixel) { to = pixel; };
    // Laid over, a clear run costs nothing and a solid one a fill, as in drawOver.
    const auto blendRun = [opacity](std::uint32_t* to, int count, std::uint32_t pixel) {
        pixel = faded(pixel, opacity);
        if (pixel >> 24 == 255)
            std::fill_n(to, count, pixel);
        else if (pixel >> 24 != 0)
            for (int i = 0; i < count; ++i) to[i] = over(pixel, to[i]);
    };
    const auto blendPixel = [opacity](std::uint32_t& to, std::uint32_t pixel) {
        to = over(faded(pixel, opacity), to);
    };
    int previousSource = -1;
    const std::uint32_t* previous = nullptr;
    for (int row = y; row < y + h; ++row, out += pitch) {
        const auto source = static_cast<int>((2LL * row + 1) * height_ / (2LL * toHeight));
        if (!copy) {
            stretchRow(source, toWidth, x, w, out, blendRun, blendPixel);
        } else if (source == previousSource) {
            // A row the stretch repeats is copied from the one before.
            std::memcpy(out, previous, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        } else {
            stretchRow(source, toWidth, x, w, out, copyRun, copyPixel);
            previousSource = source;
            previous = out;
        }
    }
}

}  // namespace pictolock::desktop
